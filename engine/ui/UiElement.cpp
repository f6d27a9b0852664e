#include "engine/ui/UiElement.h"

#include "engine/core/ComponentType.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Selectable.h"

namespace kl {
namespace {
template <class T>
void keepFirst(T*& slot, UiElement* e) {
  if (!slot) slot = static_cast<T*>(e);
}
}  // namespace

UiParts UiParts::of(const GameObject& object) {
  UiParts p;
  for (const auto& c : object.components()) {
    if (!c->alive()) continue;
    // Cached per component type: most components of a laid-out object (a health bar's
    // billboard, an enemy's scripts) are no interface part, and each miss of a dynamic_cast
    // walks the class's bases.
    auto* e = componentCast<UiElement>(*c);
    if (!e) continue;
    switch (e->uiRole()) {
      case UiElement::RectRole:
        keepFirst(p.rect, e);
        break;
      case UiElement::GroupRole:
        keepFirst(p.group, e);
        break;
      case UiElement::ImageRole:
        keepFirst(p.image, e);
        break;
      case UiElement::LabelRole:
        keepFirst(p.label, e);
        break;
      case UiElement::SelectableRole:
        keepFirst(p.selectable, e);
        break;
      case UiElement::LayoutRole:
        keepFirst(p.layout, e);
        break;
    }
  }
  return p;
}

}  // namespace kl
