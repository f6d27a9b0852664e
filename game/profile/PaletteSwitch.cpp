/*
 * Applies the player's palette choice through Palette; the toggle reads the stored choice on each
 * call, so the switch holds no state itself.
 */
#include "game/profile/PaletteSwitch.h"

#include "engine/core/Methods.h"
#include "game/common/Palette.h"

void PaletteSwitch::methods(kl::Methods& m) {
  m("TogglePalette", &PaletteSwitch::TogglePalette);
  m("SetPalette", &PaletteSwitch::SetPalette);
}

void PaletteSwitch::TogglePalette() {
  SetPalette(Palette::stored(*this) == Palette::ColourBlind ? Palette::Standard : Palette::ColourBlind);
}

void PaletteSwitch::SetPalette(int choice) { Palette::store(*this, choice); }
