#pragma once

#include "engine/core/Component.h"

namespace kl {
class Methods;
}

/// The colour-blind palette switch of a settings panel: its operations, bound to the switch's
/// button, store the player's palette and repaint the scene at once. How the switch shows its
/// state is content: PaletteColor cues on the button (an "ON" label and a tick shown only in
/// the colour-blind palette, "OFF" only in the standard one).
class PaletteSwitch : public kl::Component {
 public:
  static void methods(kl::Methods& m);

  /// Switches between the standard and the colour-blind palette.
  void TogglePalette();
  /// Chooses palette `choice` (0 standard, 1 colour-blind; clamped).
  void SetPalette(int choice);
};
