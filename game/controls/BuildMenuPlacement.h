#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kl {
class Rect;
}
class buttonCont;

/// Opens the build menu beside the build spot that was tapped instead of over it: every frame
/// the menu is shown, its panel goes to the side of the spot with more room (right of a spot
/// on the left half of the screen, left of one on the right half), level with the spot, and is
/// kept whole on the screen between the top bar and the bottom edge.
class BuildMenuPlacement : public kl::Component {
 public:
  kl::Ref<kl::Rect> panel;   ///< the panel that moves (anchored at the canvas centre)
  float gap = 56.f;          ///< canvas units between the spot and the panel's near edge
  float margin = 12.f;       ///< kept free at the screen's edges
  float topReserved = 96.f;  ///< the top bar's height, never covered

  kl::Ref<buttonCont> btnCont;

  void fields(kl::Fields& f) override;
  void started() override;
  void lateUpdate() override;
  /// Moves the panel beside the selected spot now (also when the menu has just opened).
  void place();
};
