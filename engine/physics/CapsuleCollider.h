#pragma once

#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

namespace kl {

/// A capsule around `center` along local axis `direction` (0 = X, 1 = Y, 2 = Z): `height` is
/// its whole length, caps included; a height below twice the radius gives a sphere. The scale
/// along the axis scales the height, the larger of the other two the radius.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.f;
  int direction = 1;

  void fields(Fields& f) override;
  ColliderShape worldShape(Vec3 lossyScale) const override { return shapeAt(lossyScale); }
  /// worldShape() without the virtual call: the physics step asks it of every walker.
  ColliderShape shapeAt(Vec3 lossyScale) const {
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
};

}  // namespace kl
