#pragma once

namespace kl {

/// The size of the screen (window or headless frame) in pixels. The platform sets it when the
/// window opens or changes size; cameras and screen-space layouts read it. Screen points have
/// their origin at the bottom left, y up.
struct Screen {
  int width = 1280;
  int height = 720;
  /// Pixels per window point: 1 on most desktops, the device pixel ratio on a phone (2.6 on
  /// many), so the renderer can hold the 3D picture to the density the quality level allows.
  float density = 1.f;

  /// Width over height (1 for a degenerate size, so projections stay finite).
  float aspect() const { return width > 0 && height > 0 ? float(width) / float(height) : 1.f; }
};

}  // namespace kl
