/*
 * Pointer releases and the registered Click method both end in click(), so its check of running
 * and interactable state guards either way in.
 */
#include "engine/ui/Button.h"

#include "engine/core/Reflection.h"

namespace kl {

void Button::fields(Fields& f) {
  Selectable::fields(f);
  f("onClick", onClick);
}

void Button::methods(Methods& m) {
  m("SetInteractable", &Button::setInteractable);
  m("Click", &Button::click);
}

void Button::click() {
  if (!isActiveAndEnabled() || !isInteractable()) return;
  invokeAll(onClick);
  listeners_.invoke();
}

void Button::pointerReleased(const UiPointer&, bool over) {
  if (over) click();
}

}  // namespace kl
