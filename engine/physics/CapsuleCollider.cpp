#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Reflection.h"

#include <algorithm>

namespace kl {

void CapsuleCollider::fields(Fields& f) {
  Collider::fields(f);
  f("radius", radius);
  f("height", height);
  f("direction", direction);
}

ColliderShape CapsuleCollider::worldShape(Vec3 lossyScale) const {
  const Vec3 s = glm::abs(lossyScale);
  // An out-of-range direction falls back to Y (PhysicsWorld reports it when the collider joins).
  const int axis = direction >= 0 && direction <= 2 ? direction : 1;
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Capsule;
  shape.axis = axis;
  shape.radius = std::abs(radius) * across;
  shape.halfHeight = std::max(0.f, std::abs(height) * s[axis] * 0.5f - shape.radius);
  return shape;
}

}  // namespace kl
