/*
 * Applies a palette choice to one object: first its colour, then the visibility of its cue
 * objects. The version without an argument fetches the stored choice and passes it on.
 */
#include "game/common/PaletteColor.h"

#include "engine/core/Reflection.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"

void PaletteColor::fields(kl::Fields& f) {
  f("palette", palette);
  f("role", role);
  f("colourBlindOnly", colourBlindOnly);
  f("standardOnly", standardOnly);
}

void PaletteColor::apply() { apply(Palette::stored(*this)); }

void PaletteColor::apply(int choice) {
  const Palette* p = palette.get();
  if (p && !role.empty()) {
    // A graphic takes precedence over a mesh. The current colour serves as the fallback, so an
    // unknown role leaves it unchanged.
    if (auto* g = gameObject().getComponent<kl::Graphic>())
      g->color = p->color(role, choice, g->color);
    else if (auto* m = gameObject().getComponent<kl::MeshRenderer>())
      m->color = p->color(role, choice, m->color);
  }
  // Runs even without a palette or role, so an object can carry cues alone.
  const bool colourBlind = choice == Palette::ColourBlind;
  for (const auto& o : colourBlindOnly)
    if (kl::GameObject* g = o.get()) g->setActive(colourBlind);
  for (const auto& o : standardOnly)
    if (kl::GameObject* g = o.get()) g->setActive(!colourBlind);
}
