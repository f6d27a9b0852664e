/*
 * Keeps a bounded number in step with two rectangles and reports its changes. Presses and drags
 * reach follow, which turns the pointer's ray into a 0..1 position along the slide area;
 * setNormalizedValue maps that onto the range and ends in setValue. There the value is
 * constrained, stored, shown and only then reported, so callbacks see the new state. Code that
 * writes the value field directly must call updateVisuals itself.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Rect.h"

#include <algorithm>
#include <cmath>

namespace kl {

void Slider::fields(Fields& f) {
  Selectable::fields(f);
  f("minValue", minValue);
  f("maxValue", maxValue);
  f("wholeNumbers", wholeNumbers);
  f("value", value);
  f("direction", direction);
  f("fillRect", fillRect);
  f("handleRect", handleRect);
  f("onValueChanged", onValueChanged);
}

void Slider::methods(Methods& m) {
  m("SetInteractable", &Slider::setInteractable);
  m("SetValue", &Slider::setValue);
  m("SetValueWithoutNotify", &Slider::setValueWithoutNotify);
}

void Slider::enabled() {
  value = constrain(value);
  updateVisuals();
}

float Slider::constrain(float v) const {
  // std::clamp needs its lower bound first, so the limits are sorted and a range running from 10
  // down to 0 works too.
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
  v = constrain(v);
  // Compared after constraining: with wholeNumbers, a drag from 3.1 to 3.4 stays at 3 and reports
  // nothing.
  if (v == value) return;
  value = v;
  updateVisuals();
  invokeAll(onValueChanged, CallArg::of(value));
  listeners_.invoke(value);
}

void Slider::setValueWithoutNotify(float v) {
  value = constrain(v);
  updateVisuals();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.f;
  // Holds for a descending range as well: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return std::clamp((value - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }

void Slider::updateVisuals() {
  const float t = normalizedValue();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (Rect* fill = fillRect.get()) {
    Vec2 min(0.f), max(1.f);
    // A reversed fill grows from the far end: t = 0.25 spans the anchors 0.75 to 1.
    if (reversed)
      min[axis] = 1.f - t;
    else
      max[axis] = t;
    fill->setAnchors(min, max);
  }
  if (Rect* handle = handleRect.get()) {
    Vec2 min(0.f), max(1.f);
    min[axis] = max[axis] = reversed ? 1.f - t : t;
    handle->setAnchors(min, max);
  }
}

void Slider::follow(const UiPointer& p) {
  if (!isInteractable()) return;
  const Rect* area = nullptr;
  if (const Rect* h = handleRect.get())
    if (GameObject* parent = h->gameObject().parent()) area = parent->getComponent<Rect>();
  if (!area)
    if (const Rect* f = fillRect.get())
      if (GameObject* parent = f->gameObject().parent()) area = parent->getComponent<Rect>();
  if (!area) area = gameObject().getComponent<Rect>();
  if (!area) return;
  const auto local = area->rayToLocal(p.ray);
  if (!local) return;
  const Box box = area->localBox();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (box.size[axis] <= 0.f) return;
  float t = std::clamp(((*local)[axis] - box.min[axis]) / box.size[axis], 0.f, 1.f);
  // Undoes the flip made in updateVisuals, so that the handle lands under the pointer.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.f - t;
  setNormalizedValue(t);
}

}  // namespace kl
