#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflection.h"

namespace kl {

void SphereCollider::fields(Fields& f) {
  Collider::fields(f);
  f("radius", radius);
}

ColliderShape SphereCollider::worldShape(Vec3 lossyScale) const {
  const Vec3 s = glm::abs(lossyScale);
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Sphere;
  shape.radius = std::abs(radius) * std::max(s.x, std::max(s.y, s.z));
  return shape;
}

}  // namespace kl
