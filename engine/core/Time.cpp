/*
 * Advances the frame clock, turning bad inputs into 0 before they can reach the running totals.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace kl {

void Time::advance(float realSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0.f) realSeconds = 0.f;
  if (!std::isfinite(timeScale) || timeScale < 0.f) timeScale = 0.f;
  // With the defaults, a 1 s hitch at time scale 0.5 adds 0.333 s real and 0.167 s scaled.
  unscaledDeltaTime = std::min(realSeconds, maximumDeltaTime);
  deltaTime = unscaledDeltaTime * timeScale;
  time += deltaTime;
  unscaledTime += unscaledDeltaTime;
  ++frameCount;
}

}  // namespace kl
