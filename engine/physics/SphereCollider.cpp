/*
 * Adds the sphere's radius to the fields its base class lists.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflection.h"

namespace kl {

void SphereCollider::fields(Fields& f) {
  Collider::fields(f);
  f("radius", radius);
}

}  // namespace kl
