#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace kl {
class LineRenderer;
}

/// Draws a flying bullet as a tracer: the line renderer on this object runs from the bullet
/// back along the way it came, `length` long (shorter just after firing), so a shot reads as a
/// streak between turret and enemy instead of a dot.
class TracerStreak : public kl::Component {
 public:
  float length = 1.1f;

  void fields(kl::Fields& f) override;
  void created() override;
  void lateUpdate() override;

 private:
  kl::Ref<kl::LineRenderer> line_;
  kl::Vec3 start_{0.f}, last_{0.f};
  bool moved_ = false;
};
