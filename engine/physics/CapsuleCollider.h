#pragma once

#include "engine/physics/Collider.h"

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
  ColliderShape worldShape(Vec3 lossyScale) const override;
};

}  // namespace kl
