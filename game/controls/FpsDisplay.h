#pragma once

#include "engine/core/Component.h"

#include <string>

/// The frame-time overlay: the smoothed real frame time and frame rate in the top-left corner.
class FpsDisplay : public kl::Component {
 public:
  float deltaTime = 0.f;

  void update() override;
  void drawGui() override;
  /// "16.7 ms (60 fps)"
  static std::string text(float smoothedSeconds);
};
