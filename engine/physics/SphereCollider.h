#pragma once

#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

namespace kl {

/// A sphere of `radius` around `center`; the object's largest scale component scales it, so it
/// stays a sphere under any scale.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  void fields(Fields& f) override;
  ColliderShape worldShape(Vec3 lossyScale) const override { return shapeAt(lossyScale); }
  /// worldShape() without the virtual call: the physics step asks it of every walker.
  ColliderShape shapeAt(Vec3 lossyScale) const {
    const Vec3 s = glm::abs(lossyScale);
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Sphere;
    shape.radius = std::abs(radius) * std::max(s.x, std::max(s.y, s.z));
    return shape;
  }
};

}  // namespace kl
