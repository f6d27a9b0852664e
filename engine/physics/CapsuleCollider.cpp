/*
 * Lists the capsule's own reflected fields after those of the base collider.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Reflection.h"

namespace kl {

void CapsuleCollider::fields(Fields& f) {
  Collider::fields(f);
  f("radius", radius);
  f("height", height);
  f("direction", direction);
}

}  // namespace kl
