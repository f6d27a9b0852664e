/*
 * Keeps the list of running canvases, passes changes of render mode and sort order to the layout,
 * and computes the screen scale. Each canvas stores its own index in the list, so enabled() and
 * disabled() must keep index and position in step. Both also advance the change counter that tells
 * holders of a cached list to refresh it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kl {

void Canvas::fields(Fields& f) {
  f("renderMode", renderMode_);
  f("sortOrder", sortOrder_);
  f("scaleMode", scaleMode);
  f("referenceResolution", referenceResolution);
  f("matchWidthOrHeight", matchWidthOrHeight);
  f("scaleFactor", scaleFactor);
  f("screenMatchMode", screenMatchMode);
}

void Canvas::methods(Methods& m) { m("SetSortOrder", &Canvas::setSortOrder); }

void Canvas::setRenderMode(RenderMode m) {
  if (renderMode_ == m) return;
  renderMode_ = m;
  fieldsWritten();
}

void Canvas::setSortOrder(int order) {
  if (sortOrder_ == order) return;
  sortOrder_ = order;
  fieldsWritten();
}

// Both setters come here after storing a value that differs, so the layout reads the new one.
void Canvas::fieldsWritten() {
  if (gameObject().transform().watched()) UiLayout::heard(gameObject());
}

namespace {
std::vector<Canvas*>& runningCanvases() {
  static std::vector<Canvas*> list;
  return list;
}
}  // namespace

void Canvas::enabled() {
  // A second entry for the same canvas would leave the first without an index pointing to it.
  if (running_.index >= 0) return;
  ++runningChanges_;
  running_.index = static_cast<std::int32_t>(runningCanvases().size());
  runningCanvases().push_back(this);
}

void Canvas::disabled() {
  if (running_.index < 0) return;
  ++runningChanges_;
  // Swap-removal: a battle ends thousands of health-bar canvases, each an erase from the middle
  // of a long list before.
  auto& list = runningCanvases();
  Canvas* last = list.back();
  // With A, B, C listed and A leaving, C moves to slot 0 and takes index 0. If the leaving canvas
  // is itself last, these lines write it onto itself, so its index is reset only afterwards.
  list[static_cast<std::size_t>(running_.index)] = last;
  last->running_.index = running_.index;
  list.pop_back();
  running_.index = -1;
}
const std::vector<Canvas*>& Canvas::running() { return runningCanvases(); }

float Canvas::scaleFor(Vec2 screen) const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.f ? scaleFactor : 1.f;
  // The ratios and logarithms below need positive sizes.
  if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
  if (screenMatchMode == ScreenMatchMode::Expand)
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  // Blending the two ratios in log space keeps the scale symmetric: a screen twice as wide
  // and half as high as the reference gives 1 at match 0.5.
  const float w = std::log2(screen.x / referenceResolution.x);
  const float h = std::log2(screen.y / referenceResolution.y);
  const float t = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  // Reference 1280x720 on a 2560x720 screen: w is 1, h is 0, so match 0.5 gives 2^0.5, about 1.41.
  return std::exp2(w + (h - w) * t);
}

Canvas* Canvas::rootOf(const GameObject& object) {
  // Overwritten at each enabled canvas on the way up, so the outermost one remains.
  Canvas* root = nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    for (Canvas* c : o->getComponents<Canvas>())
      if (c->isEnabled()) root = c;
  return root;
}

}  // namespace kl
