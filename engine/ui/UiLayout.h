#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiFrame.h"

#include <cstdint>
#include <string>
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
///
/// update() does not look at every canvas to find these: it is told. Rect's and Canvas's
/// setters (and the animator's field writes, through Component::fieldsWritten) call heard(),
/// and the objects a pass lays out are watched (Transform::watch) for moves off their place and
/// for changes of their subtree's shape. update() then checks only the canvases told of, the
/// screen-space ones, the ones under canvas groups and the ones laid out every time. When it
/// cannot know it heard everything (too much was told at once, or another layout took what was
/// told), it checks every canvas as a full check would.
class UiLayout {
 public:
  static void run(Scene& scene, Vec2 screen, UiFrame& out);

  /// Something of `object` that the layout reads changed (a Rect's inputs, a canvas's render
  /// mode or sort order). Cheap; ignored while a pass lays out.
  static void heard(GameObject& object);
  /// For tests: every update() also checks every canvas as a full check does and counts the
  /// canvases found stale that nothing told of (a writer that does not tell).
  static void setCrossCheck(bool on);
  /// Canvases the cross-check found missed since the last call, and the first one's path.
  static std::size_t takeCrossCheckMisses(std::string* first = nullptr);

  /// Brings `out`, the frame this object made last, up to date for `scene` on `screen`.
  void update(Scene& scene, Vec2 screen, UiFrame& out);
  /// Forgets the last frame: the next update lays everything out.
  void reset() { valid_ = false; }

  /// What the next update found stale at the last call (for tests and benches).
  struct Stats {
    std::size_t canvasesLaidOut = 0;
    bool full = false;
    std::size_t canvasesChecked = 0;  // of an update: the canvases it looked at
    bool checkedEvery = false;        // of an update: it could not tell which changed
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
  // Whether canvas `i` is checked at every update whether told or not.
  bool checkedAlways(const CanvasState& s) const { return s.live || !s.worldSpace || s.grouped; }
  // The canvases to check this update, ascending; false: check them all.
  bool toldCanvases(std::vector<std::size_t>& out) const;
  void crossCheck(const std::vector<std::size_t>& told, Vec2 screen) const;

  bool valid_ = false;
  const Scene* scene_ = nullptr;
  std::uint64_t canvasChanges_ = 0, groupChanges_ = 0, reparents_ = 0;
  std::vector<CanvasState> canvases_;  // parallel to the frame's canvases
  std::uint64_t heardTaken_ = 0;       // the told changes this layout took last
  std::vector<std::size_t> always_;    // canvases checked at every update, ascending
  struct Holder {
    const GameObject* object;
    std::size_t canvas;
    bool operator<(const Holder& o) const { return object < o.object; }
  };
  std::vector<Holder> holders_;  // by object: which canvas an object told of belongs to
  std::vector<std::size_t> told_;
  std::vector<Check> checks_;
  // One canvas laid out again.
  std::vector<UiNode> nodes_;
  std::vector<Check> newChecks_;
  Stats stats_;
};

}  // namespace kl
