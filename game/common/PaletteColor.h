#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/common/Palette.h"

#include <string>
#include <vector>

/// Paints its object with a colour role of the palette the player chose: the colour of the
/// first Image or Label (a graphic) or MeshRenderer on the object. It also carries the shape
/// cues that go with a palette: `colourBlindOnly` objects are shown only in the colour-blind
/// palette, `standardOnly` objects only in the standard one. Paints when enabled (so copies of
/// templates made later paint themselves) and when the choice changes (`Palette::repaint`);
/// never per frame.
class PaletteColor : public kl::Component {
 public:
  kl::Ref<Palette> palette;
  std::string role;  ///< empty: no colour, only the cues
  std::vector<kl::Ref<kl::GameObject>> colourBlindOnly;
  std::vector<kl::Ref<kl::GameObject>> standardOnly;

  void fields(kl::Fields& f) override;
  void enabled() override { apply(); }

  /// Paints with the stored choice.
  void apply();
  /// Paints with palette `choice`; a role for code to set before painting (the enemy-counter
  /// cells get theirs when they are made).
  void apply(int choice);
};
