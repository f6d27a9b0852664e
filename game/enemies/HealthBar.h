#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Rect.h"

/// The health bar over an enemy's head: a world-space fill scaled to the share of health left,
/// hidden at 0 health.
class HealthBar : public kl::Component {
 public:
  kl::Ref<kl::Rect> foreGround;

  void fields(kl::Fields& f) override;
  void UpdateHealthBar(float currentH, float maxH);
};
