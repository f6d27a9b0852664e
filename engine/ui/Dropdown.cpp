/*
 * Holds the chosen option index and the open state of the item list, and does the geometry for
 * hitting items. Values set through the methods pass through clampIndex() and then refresh the
 * caption; only setValue() reports a change. A release over the control toggles the list, and
 * choose() closes it before setting the value.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Label.h"
#include "engine/ui/Rect.h"

#include <algorithm>

namespace kl {

void Dropdown::fields(Fields& f) {
  Selectable::fields(f);
  f("options", options);
  f("value", value);
  f("captionText", captionText);
  f("itemHeight", itemHeight);
  f("openUpward", openUpward);
  f("itemFontSize", itemFontSize);
  f("itemColor", itemColor);
  f("selectedItemColor", selectedItemColor);
  f("itemTextColor", itemTextColor);
  f("onValueChanged", onValueChanged);
}

void Dropdown::methods(Methods& m) {
  m("SetInteractable", &Dropdown::setInteractable);
  m("SetValue", &Dropdown::setValue);
  m("SetValueWithoutNotify", &Dropdown::setValueWithoutNotify);
  m("Show", &Dropdown::show);
  m("Hide", &Dropdown::hide);
}

void Dropdown::enabled() {
  // The value or the options may have been written directly as fields, so the index is brought
  // into range before it is shown.
  value = clampIndex(value);
  refreshShownValue();
}

void Dropdown::disabled() {
  Selectable::disabled();
  // Otherwise the list would still count as open when the dropdown is enabled again.
  shown_ = false;
}

// With no options the upper bound is 0, not -1, because std::clamp needs low <= high.
int Dropdown::clampIndex(int v) const { return std::clamp(v, 0, std::max(0, static_cast<int>(options.size()) - 1)); }

void Dropdown::setValue(int v) {
  v = clampIndex(v);
  if (v == value) {
    // No change is reported, but the text of the chosen option may have been edited.
    refreshShownValue();
    return;
  }
  value = v;
  refreshShownValue();
  invokeAll(onValueChanged, CallArg::of(value));
  listeners_.invoke(value);
}

void Dropdown::setValueWithoutNotify(int v) {
  value = clampIndex(v);
  refreshShownValue();
}

void Dropdown::refreshShownValue() {
  if (Label* caption = captionText.get())
    caption->text = value < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(value)] : "";
}

void Dropdown::show() {
  if (isActiveAndEnabled() && isInteractable()) shown_ = true;
}

Box Dropdown::itemBox(int i) const {
  const Rect* r = gameObject().getComponent<Rect>();
  if (!r) return {};
  const Box own = r->localBox();
  const float h = itemHeight > 0.f ? itemHeight : own.size.y;
  // With an own box from y 0 to 30 and h 30, items 0 and 1 start at -30 and -60 downward, or at 30
  // and 60 upward.
  const float y = openUpward ? own.max().y + static_cast<float>(i) * h : own.min.y - static_cast<float>(i + 1) * h;
  return {Vec2(own.min.x, y), Vec2(own.size.x, h)};
}

int Dropdown::itemAt(const Ray& ray) const {
  const Rect* r = gameObject().getComponent<Rect>();
  if (!shown_ || !r) return -1;
  const auto local = r->rayToLocal(ray);
  if (!local) return -1;
  for (int i = 0; i < static_cast<int>(options.size()); ++i)
    if (itemBox(i).contains(*local)) return i;
  return -1;
}

void Dropdown::choose(int i) {
  // Closed first, so callbacks run by setValue() see a closed list and may open it again.
  shown_ = false;
  setValue(i);
}

void Dropdown::pointerReleased(const UiPointer&, bool over) {
  if (!over || !isInteractable()) return;
  if (shown_)
    hide();
  else
    show();
}

}  // namespace kl
