/*
 * Adds the box's size to the reflected fields and scales it into a shape.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Reflection.h"

namespace kl {

void BoxCollider::fields(Fields& f) {
  Collider::fields(f);
  f("size", size);
}

ColliderShape BoxCollider::worldShape(Vec3 lossyScale) const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  // abs keeps mirrored axes positive: size 2 at scale -3 gives 3.
  s.halfExtents = glm::abs(size * lossyScale) * 0.5f;
  return s;
}

}  // namespace kl
