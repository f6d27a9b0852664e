/*
 * Works out whether a pointer-operated control accepts input and which colour its graphic shows.
 * The tint is not updated when a flag changes but when applyTint() next runs.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace kl {

void ColorBlock::fields(Fields& f) {
  f("normalColor", normalColor);
  f("pressedColor", pressedColor);
  f("disabledColor", disabledColor);
}

void Selectable::fields(Fields& f) {
  f("interactable", interactable);
  f("transition", transition);
  f("colors", colors);
  f("targetGraphic", targetGraphic);
}

void Selectable::disabled() {
  // A control switched off in mid-press would otherwise still be pressed when it is enabled again.
  pressed_ = false;
  if (Image* g = graphic()) g->setTint(Color{});
}

bool Selectable::isInteractable() const {
  return interactable && !heldBack_ && CanvasGroup::stateAt(gameObject()).interactable;
}

Image* Selectable::graphic() const {
  if (Image* g = targetGraphic.get()) return g;
  // May be null when the object has no Image; callers check.
  return gameObject().getComponent<Image>();
}

void Selectable::applyTint(bool groupsAllow) {
  Image* g = graphic();
  if (!g) return;
  if (transition == Transition::None) {
    g->setTint(Color{});
    return;
  }
  // Disabled wins over pressed. heldBack_ is not consulted, so a held-back control keeps its usual
  // colour.
  if (!interactable || !groupsAllow)
    g->setTint(colors.disabledColor);
  else if (pressed_)
    g->setTint(colors.pressedColor);
  else
    g->setTint(colors.normalColor);
}

}  // namespace kl
