#pragma once

#include "engine/physics/Collider.h"

namespace kl {

/// A box centred on `center`, `size` units along the object's local axes (before scale).
class BoxCollider : public Collider {
 public:
  Vec3 size{1.f};

  void fields(Fields& f) override;
  ColliderShape worldShape(Vec3 lossyScale) const override;
};

}  // namespace kl
