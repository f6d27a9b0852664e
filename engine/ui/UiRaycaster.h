#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiFrame.h"
#include "engine/ui/UiGeometry.h"

#include <functional>
#include <optional>

namespace kl {

/// The ray from the main camera through a screen point, in world units; nothing when there
/// is no camera. World-space canvases are only hit through it.
using ScreenRayFn = std::function<std::optional<Ray>(Vec2 screen)>;

struct UiHit {
  GameObject* object = nullptr;
  int canvas = -1;
  explicit operator bool() const { return object != nullptr; }
};

/// Finds the element under a screen point in a laid-out frame. Screen-space canvases are over
/// world-space ones; among screen-space canvases the higher sort order (then the later one in
/// the scene) wins; among world-space ones the higher sort order, then the nearer canvas;
/// within a canvas children are over parents and later siblings over earlier ones. An element
/// catches the pointer when it has an enabled graphic with raycastTarget, a size, and no
/// canvas group above it that blocks nothing or is fully transparent.
class UiRaycaster {
 public:
  static UiHit raycast(const UiFrame& frame, Vec2 screen, const ScreenRayFn& worldRay);
  /// The ray through `screen` in the space of canvas entry `c`.
  static std::optional<Ray> rayFor(const UiCanvasEntry& c, Vec2 screen, const ScreenRayFn& worldRay);
  /// Whether `node` catches `ray`; its distance along the ray in `distance`.
  static bool catches(const UiNode& node, const Ray& ray, float* distance);
};

}  // namespace kl
