#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kl {

class Methods;

enum class RenderMode { ScreenSpace, WorldSpace };
inline constexpr std::string_view kRenderModeNames[] = {"ScreenSpace", "WorldSpace"};
constexpr std::span<const std::string_view> enumNames(RenderMode) { return kRenderModeNames; }

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
inline constexpr std::string_view kScaleModeNames[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
constexpr std::span<const std::string_view> enumNames(ScaleMode) { return kScaleModeNames; }

/// How ScaleWithScreenSize fits the reference resolution: blend matching the width and the
/// height, or Expand: the smaller ratio, so the canvas is never narrower nor lower than the
/// reference and an interface laid out for it never overlaps itself on any screen.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
inline constexpr std::string_view kScreenMatchModeNames[] = {"MatchWidthOrHeight", "Expand"};
constexpr std::span<const std::string_view> enumNames(ScreenMatchMode) { return kScreenMatchModeNames; }

/// The root of a tree of interface elements. A screen-space canvas covers the screen: its
/// object is placed at the screen's centre and scaled so that the reference resolution fills
/// the screen (blending between matching the width and the height, like a canvas scaler);
/// elements are then laid out in canvas units. A world-space canvas stays where its transform
/// puts it; its own Rect gives its size in local units. Canvases draw in sort order (higher on
/// top), screen-space ones over the world. A canvas inside another canvas is laid out as part
/// of the outer one; only the outermost canvas's settings count.
class Canvas : public Component {
 public:
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280.f, 720.f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  /// 0 matches the width, 1 the height; values between blend the two on a log scale.
  float matchWidthOrHeight = 0.5f;
  /// Canvas units to pixels for ConstantPixelSize.
  float scaleFactor = 1.f;

  void fields(Fields& f) override;
  static void methods(Methods& m);

  void enabled() override;
  void disabled() override;

  // Their setters tell the layout (UiLayout::heard); the other settings only matter to
  // screen-space canvases, which the layout checks every time.
  RenderMode renderMode() const { return renderMode_; }
  int sortOrder() const { return sortOrder_; }
  void setRenderMode(RenderMode m);
  void setSortOrder(int order);
  void fieldsWritten() override;
  /// Canvas units to screen pixels on a screen of `screen` pixels (screen-space canvases).
  float scaleFor(Vec2 screen) const;
  /// The outermost enabled canvas above `object` (itself included), or nullptr.
  static Canvas* rootOf(const GameObject& object);
  /// Every running canvas of every scene, in no particular order (the layout pass reads this
  /// instead of searching the whole scene each frame, and orders what it takes).
  static const std::vector<Canvas*>& running();
  /// Counts every change of running(): a cache of what it held is stale when this moved.
  static std::uint64_t runningChanges() { return runningChanges_; }

 private:
  // Place in running(), for O(1) removal; never copied with the component.
  struct RunningSlot {
    std::int32_t index = -1;
    RunningSlot() = default;
    RunningSlot(const RunningSlot&) {}
    RunningSlot& operator=(const RunningSlot&) { return *this; }
  };
  RenderMode renderMode_ = RenderMode::ScreenSpace;
  int sortOrder_ = 0;
  RunningSlot running_;
  static inline std::uint64_t runningChanges_ = 0;
};

}  // namespace kl
