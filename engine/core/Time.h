#pragma once

#include <cstdint>

namespace kl {

/// The frame clock. The engine advances it once per frame; game code reads it and sets
/// `timeScale` (0 freezes everything that runs in scaled time: scaled waits, delayed removals,
/// physics, `deltaTime`).
struct Time {
  float timeScale = 1.f;
  /// Scaled seconds of this frame (unscaledDeltaTime * timeScale).
  float deltaTime = 0.f;
  /// Real seconds of this frame, capped at maximumDeltaTime.
  float unscaledDeltaTime = 0.f;
  /// Scaled seconds since the run started.
  double time = 0.0;
  /// Real seconds since the run started (sum of the capped frame times).
  double unscaledTime = 0.0;
  std::uint64_t frameCount = 0;
  float maximumDeltaTime = 1.f / 3.f;

  /// Starts a new frame that lasted `realSeconds`.
  void advance(float realSeconds);
};

}  // namespace kl
