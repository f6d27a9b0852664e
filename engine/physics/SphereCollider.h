#pragma once

#include "engine/physics/Collider.h"

namespace kl {

/// A sphere of `radius` around `center`; the object's largest scale component scales it, so it
/// stays a sphere under any scale.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  void fields(Fields& f) override;
  ColliderShape worldShape(Vec3 lossyScale) const override;
};

}  // namespace kl
