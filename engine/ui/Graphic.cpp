/*
 * Registers the colour, raycast flag and setters that graphics share; Image calls both functions
 * before adding its own entries.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"

namespace kl {

void Graphic::fields(Fields& f) {
  f("color", color);
  f("raycastTarget", raycastTarget);
}

void Graphic::methods(Methods& m) {
  m("SetEnabled", &Component::setEnabled);
  m("SetRaycastTarget", &Graphic::setRaycastTarget);
  m("SetAlpha", &Graphic::setAlpha);
}

}  // namespace kl
