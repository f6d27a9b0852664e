#pragma once

#include "engine/core/Component.h"

/// A brief shake of the main camera when this object appears (a rocket's blast). The camera
/// is turned, never moved, so the camera controller's panning and its limits are untouched;
/// overlapping shakes share one rest rotation, which the last one to end puts back. Runs on
/// real time, so a shake always settles, also when the game is paused.
class CameraShake : public kl::Component {
 public:
  float degrees = 1.2f;  ///< largest turn at the start, fading to 0
  float seconds = 0.45f;

  void fields(kl::Fields& f) override;
  void started() override;
  void lateUpdate() override;
  void disabled() override;

 private:
  void stop();
  float elapsed_ = 0.f;
  bool running_ = false;
};
