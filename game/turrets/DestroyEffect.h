#pragma once

#include "engine/core/Component.h"

/// Removes its own object `timeToDestroy` seconds of game time after it first runs (effects).
class DestroyEffect : public kl::Component {
 public:
  float timeToDestroy = 1.f;

  void fields(kl::Fields& f) override;
  void started() override;
};
