#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiFrame.h"

#include <cstdint>
#include <vector>

namespace kl {

class Canvas;
class GameObject;
class Scene;
class Transform;

/// The layout pass: walks every outermost canvas of a scene from the root down, gives each
/// Rect its size and writes its pivot's place into its object's local position (layout
/// groups place their children), combines canvas groups, puts the state tint on the controls'
/// graphics and places slider fills, and records the frame for hit testing and drawing.
/// Runs no game code.
///
/// run() lays everything out. update() keeps the frame of its previous call and lays out again
/// only the canvases whose result may differ: one whose subtree changed shape (its holder's
/// hierarchy stamp), a Rect in it whose anchors, pivot, position, size or ignoreLayout changed,
/// a laid-out object moved off its place, a screen-space canvas whose screen or scale changed,
/// or groups above it that changed. Canvases holding controls, canvas groups or layout groups
/// are laid out every time: their tints, alphas and group settings are plain fields. Any
/// change of which canvases run, of the groups running, of a canvas's render mode or sort
/// order, or a reparenting anywhere lays everything out again.
class UiLayout {
 public:
  static void run(Scene& scene, Vec2 screen, UiFrame& out);

  /// Brings `out`, the frame this object made last, up to date for `scene` on `screen`.
  void update(Scene& scene, Vec2 screen, UiFrame& out);
  /// Forgets the last frame: the next update lays everything out.
  void reset() { valid_ = false; }

  /// What the next update found stale at the last call (for tests and benches).
  struct Stats {
    std::size_t canvasesLaidOut = 0;
    bool full = false;
  };
  const Stats& lastStats() const { return stats_; }

  // What a laid-out Rect depended on, and where its object was placed (internal).
  struct RectInputs {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    bool ignoreLayout = false;
    bool operator==(const RectInputs&) const = default;
  };
  struct Check {
    Rect* rect = nullptr;
    Transform* placed = nullptr;  // nullptr: a canvas's own Rect, not placed
    RectInputs inputs;
    Vec2 at{0.f};
  };
  struct CanvasState {
    Canvas* canvas = nullptr;
    GameObject* holder = nullptr;
    std::uint64_t stamp = 0;
    bool live = false;
    bool worldSpace = false;
    int sortOrder = 0;
    bool grouped = false;
    CanvasGroup::State outside;
    float scale = 1.f;
    Vec2 screen{0.f};
    std::size_t checkBegin = 0, checkEnd = 0;
  };

 private:
  void full(Scene& scene, Vec2 screen, UiFrame& out);
  bool stale(const CanvasState& s, Vec2 screen) const;
  void prefetch(const CanvasState& s) const;

  bool valid_ = false;
  const Scene* scene_ = nullptr;
  std::uint64_t canvasChanges_ = 0, groupChanges_ = 0, reparents_ = 0;
  std::vector<CanvasState> canvases_;  // parallel to the frame's canvases
  std::vector<Check> checks_;
  // One canvas laid out again.
  std::vector<UiNode> nodes_;
  std::vector<Check> newChecks_;
  Stats stats_;
};

}  // namespace kl
