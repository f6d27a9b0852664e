#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

/// A shell's shadow on the ground: this object (a dark flat disc) stays at `groundHeight` under
/// its parent, and shrinks and fades as the parent climbs, so the player sees where a mortar
/// shell is over the map and where it will land.
class GroundShadow : public kl::Component {
 public:
  float groundHeight = 0.04f;
  float size = 0.6f;       ///< the disc's width with the shell on the ground
  float fadeHeight = 6.f;  ///< at this height the disc is half as wide

  void fields(kl::Fields& f) override;
  void lateUpdate() override;
};
