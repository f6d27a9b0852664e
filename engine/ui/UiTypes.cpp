/*
 * Makes the interface known to content loading through three kinds of registration: component
 * types by name, resource loaders by kind, and prefetch preparers by file extension.
 */
#include "engine/ui/UiTypes.h"

#include "engine/content/ContentPrefetch.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/WorldLabel.h"

namespace kl {

void registerUiTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  // The registered name is a separate string, so renaming a C++ class leaves it alone; editing the
  // string changes the name the type is registered under.
  r.component<Canvas>("Canvas");
  r.component<Rect>("Rect");
  r.component<CanvasGroup>("CanvasGroup");
  r.component<Image>("Image");
  r.component<Label>("Label");
  r.component<Button>("Button");
  r.component<Slider>("Slider");
  r.component<Dropdown>("Dropdown");
  r.component<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  r.component<VerticalLayoutGroup>("VerticalLayoutGroup");
  r.component<GridLayoutGroup>("GridLayoutGroup");
  r.component<PointerEvents>("PointerEvents");
  r.component<WorldLabel>("WorldLabel");
  registerResourceLoader(Sprite::kResourceKind, &Sprite::loadResource);
  registerResourceLoader(Font::kResourceKind, &Font::loadResource);
  // Preparers go by extension, not by resource kind as the loaders do: a sprite file with another
  // ending gets none from here.
  prefetch::registerPreparer(".png", &Sprite::prepare);
  prefetch::registerPreparer(".ttf", &Font::prepare);
}

}  // namespace kl
