#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/GuiStyle.h"
#include "engine/ui/PointerDispatcher.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFrame.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRaycaster.h"

#include <optional>
#include <string>
#include <vector>

namespace kl {

/// The interface's engine module: lays out the canvases of the active scene, answers which
/// element is under a screen point and whether a pointer or finger is over the interface,
/// routes each frame's presses and releases to the controls (see PointerDispatcher) right
/// before update(), and hands the renderer the draw list. Add it once per engine:
///   UiSystem ui(engine); engine.addModule(ui);
/// Game code reaches it with engine.module<UiSystem>().
class UiSystem : public EngineModule {
 public:
  explicit UiSystem(Engine& engine);

  /// The engine's screen size in pixels.
  Vec2 screenSize() const;
  /// Replaces the ray world-space canvases are hit with (by default the main camera's ray
  /// through the point; without a main camera they are not hit).
  void setScreenRay(ScreenRayFn ray) { screenRay_ = std::move(ray); }

  /// Brings the layout of the active scene's canvases up to date now (only the canvases that
  /// changed are laid out again; see UiLayout::update).
  void layoutNow();
  /// What the last layoutNow() laid out (tests and benches).
  const UiLayout::Stats& layoutStats() const { return layout_.lastStats(); }
  /// The last layout (laid out again first if something may have changed it).
  const UiFrame& frame();
  /// The top-most element that catches the pointer at `screen` (pixels, origin lower left).
  UiHit hitAt(Vec2 screen);
  GameObject* elementAt(Vec2 screen) { return hitAt(screen).object; }
  /// The mouse (primary pointer) was over an element in this frame's dispatch.
  bool isPointerOverUi() const { return dispatcher_.over(-1); }
  /// Finger `fingerId` was over an element in this frame's dispatch.
  bool isPointerOverUi(int fingerId) const { return dispatcher_.over(fingerId); }
  /// A dropdown list is open (it blocks the whole screen).
  bool listOpen();
  /// The ray through `screen` in the canvas space of `element`, if it can be made.
  std::optional<Ray> rayFor(const GameObject& element, Vec2 screen) const;
  /// Where an element's centre is on the screen, in pixels (world-space canvases through the
  /// main camera): where a scripted click presses. Nothing for an object without a Rect, outside
  /// every canvas, or behind the camera.
  std::optional<Vec2> screenPointOf(const GameObject& element);
  /// Everything to draw this frame, laid out now.
  const std::vector<UiDrawItem>& drawList();
  /// What the renderer draws with the scene, laid out now: world labels and world-space
  /// canvases, their plain rectangles as instanced quads (UiDrawList::Part::World).
  const UiDrawList& worldDraw();
  /// What the renderer draws over the scene, laid out now: the screen-space canvases.
  const UiDrawList& screenDraw();
  /// An immediate-mode label for this frame (call from drawGui()): `screen` in pixels, origin
  /// lower left. The renderer draws these after the scene and the canvases (endRender).
  void guiLabel(Box screen, const std::string& text, const GuiStyle& style);
  /// This frame's immediate-mode labels, in call order; cleared before the next update().
  const std::vector<UiDrawItem>& guiItems() const { return gui_; }
  /// Something may have changed the layout; the next query lays out again.
  void markDirty() { dirty_ = true; }
  /// The world ray through a screen point: setScreenRay's function, else the main camera's.
  std::optional<Ray> worldRay(Vec2 screen) const;

  void beforeUpdate(Scene& scene, const Time& time) override;
  void sceneEnding(Scene& scene) override;

 private:
  Engine& engine_;
  ScreenRayFn screenRay_;
  UiFrame frame_;
  UiLayout layout_;
  bool dirty_ = true;
  PointerDispatcher dispatcher_;
  UiDrawList draw_, world_, screen_;
  std::vector<UiDrawItem> gui_;
};

}  // namespace kl
