/*
 * Runs the calls held in the fields first, then the listeners added by code, and neither while the
 * component is not running.
 */
#include "engine/ui/PointerEvents.h"

#include "engine/core/Reflection.h"

namespace kl {

void PointerEvents::fields(Fields& f) {
  f("pressed", pressed);
  f("left", left);
}

void PointerEvents::notifyPressed() {
  if (!isActiveAndEnabled()) return;
  invokeAll(pressed);
  pressedListeners_.invoke();
}

void PointerEvents::notifyLeft() {
  if (!isActiveAndEnabled()) return;
  invokeAll(left);
  leftListeners_.invoke();
}

}  // namespace kl
