/*
 * Keeps one laid-out frame of the active scene's interface and serves pointer queries, event
 * dispatch and draw lists from it. Queries go through frame(), which lays out again only while
 * dirty_ is set; the draw functions lay out unconditionally. beforeUpdate() lays out, dispatches
 * the input and then sets dirty_, so the first query during the update gets a new layout and later
 * ones share it until dirty_ is set again or something is drawn.
 */
#include "engine/ui/UiSystem.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiLayout.h"

namespace kl {

UiSystem::UiSystem(Engine& engine) : engine_(engine), dispatcher_(*this) {}

Vec2 UiSystem::screenSize() const {
  const Screen& s = engine_.screen();
  return Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
}

std::optional<Ray> UiSystem::worldRay(Vec2 screen) const {
  if (screenRay_) return screenRay_(screen);
  if (const Camera* c = Camera::main(engine_.scene())) return c->screenPointToRay(screen);
  return std::nullopt;
}

void UiSystem::layoutNow() {
  layout_.update(engine_.scene(), screenSize(), frame_);
  dirty_ = false;
}

const UiFrame& UiSystem::frame() {
  if (dirty_) layoutNow();
  return frame_;
}

UiHit UiSystem::hitAt(Vec2 screen) {
  return UiRaycaster::raycast(frame(), screen, [this](Vec2 p) { return worldRay(p); });
}

bool UiSystem::listOpen() {
  for (const UiOpenList& l : frame().openLists)
    if (const Dropdown* d = l.dropdown.get(); d && d->isShown()) return true;
  return false;
}

std::optional<Ray> UiSystem::rayFor(const GameObject& element, Vec2 screen) const {
  const Canvas* c = Canvas::rootOf(element);
  if (!c || c->renderMode() == RenderMode::ScreenSpace) return screenSpaceRay(screen);
  return worldRay(screen);
}

std::optional<Vec2> UiSystem::screenPointOf(const GameObject& element) {
  const Rect* r = element.getComponent<Rect>();
  const Canvas* c = Canvas::rootOf(element);
  if (!r || !c) return std::nullopt;
  // Called for its effect: the layout writes the object positions that center() depends on, so it
  // has to run before the line below.
  frame();
  const Vec3 center = r->center();
  if (c->renderMode() == RenderMode::ScreenSpace) return Vec2(center);
  const Camera* camera = Camera::main(engine_.scene());
  if (!camera) return std::nullopt;
  const Vec3 p = camera->worldToScreenPoint(center);
  // A point level with the camera or behind it has no place on the screen.
  if (p.z <= 0.f) return std::nullopt;
  return Vec2(p);
}

const std::vector<UiDrawItem>& UiSystem::drawList() {
  // Not frame(): a query during the update may have cleared dirty_ before later code moved
  // something.
  layoutNow();
  draw_.build(frame_, engine_.scene());
  return draw_.items();
}

const UiDrawList& UiSystem::worldDraw() {
  layoutNow();
  world_.build(frame_, engine_.scene(), UiDrawList::Part::World);
  return world_;
}

const UiDrawList& UiSystem::screenDraw() {
  layoutNow();
  screen_.build(frame_, engine_.scene(), UiDrawList::Part::Screen);
  return screen_;
}

void UiSystem::guiLabel(Box screen, const std::string& text, const GuiStyle& style) {
  UiDrawItem it;
  it.kind = UiDrawItem::Kind::Text;
  it.box = screen;
  // Runs lower left, upper left, upper right, lower right: min (10, 20) and max (110, 50) give
  // (10, 20), (10, 50), (110, 50), (110, 20).
  it.corners = {Vec3(screen.min, 0.f), Vec3(screen.min.x, screen.max().y, 0.f), Vec3(screen.max(), 0.f),
                Vec3(screen.max().x, screen.min.y, 0.f)};
  it.color = style.color;
  it.font = style.font ? style.font : Font::fallback();
  TextSettings s;
  s.fontSize = style.fontSize;
  s.alignment = style.alignment;
  s.wrap = style.wordWrap;
  it.text = layoutText(it.font, text, s, screen.size);
  it.alignment = style.alignment;
  gui_.push_back(std::move(it));
}

void UiSystem::beforeUpdate(Scene&, const Time&) {
  gui_.clear();
  layoutNow();
  dispatcher_.dispatch(engine_.input());
  // update() and later stages may change anything; the next query lays out again.
  dirty_ = true;
}

void UiSystem::sceneEnding(Scene&) {
  dispatcher_.reset();
  frame_.clear();
  // Goes with frame_.clear(): update() carries on from the frame it made last, which has just been
  // emptied.
  layout_.reset();
  gui_.clear();
  dirty_ = true;
}

}  // namespace kl
