/*
 * Resolves named colour roles for the chosen palette and keeps that choice in the preferences.
 * Storing a choice also repaints the scene, where each PaletteColor reads the stored value back
 * and looks up its role here.
 */
#include "game/common/Palette.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "game/common/PaletteColor.h"
#include "game/common/Services.h"
#include "game/controls/PriceTag.h"

#include <algorithm>

void Palette::Role::fields(kl::Fields& f) {
  f("name", name);
  f("standard", standard);
  f("colourBlind", colourBlind);
}

void Palette::Pair::fields(kl::Fields& f) {
  f("a", a);
  f("b", b);
}

void Palette::fields(kl::Fields& f) {
  f("roles", roles);
  f("apart", apart);
  f("apartAtLeast", apartAtLeast);
}

const Palette::Role* Palette::find(std::string_view name) const {
  for (const Role& r : roles)
    if (r.name == name) return &r;
  return nullptr;
}

kl::Color Palette::color(std::string_view name, int choice, kl::Color fallback) const {
  // Any choice other than ColourBlind gives the standard colour.
  if (const Role* r = find(name)) return choice == ColourBlind ? r->colourBlind : r->standard;
  // Remembers reported names, because the same missing role may be asked for on every repaint.
  if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
    reported_.emplace_back(name);
    kl::diagnostic("palette " + path() + " has no colour role \"" + std::string(name) + "\"");
  }
  return fallback;
}

int Palette::stored(const kl::Component& from) {
  const kl::Preferences* p = game::preferences(from);
  // Clamping keeps an odd stored number usable: 7 reads as 1, -3 as 0.
  return p ? std::clamp(p->getInt(kPreferenceKey, Standard), 0, kChoiceCount - 1) : Standard;
}

void Palette::store(const kl::Component& from, int choice) {
  choice = std::clamp(choice, 0, kChoiceCount - 1);
  // Must come before the repaint, since PaletteColor::apply takes the choice from the preferences;
  // the other way round would paint the old palette.
  if (kl::Preferences* p = game::preferences(from)) p->setInt(kPreferenceKey, choice);
  repaint(from.scene());
}

void Palette::repaint(kl::Scene& scene) {
  // Inactive objects too: a closed panel or a hidden bar shows the right colours when it opens.
  for (PaletteColor* c : scene.findAll<PaletteColor>(true)) c->apply();
  for (PriceTag* t : scene.findAll<PriceTag>(true)) t->repaint();
}
