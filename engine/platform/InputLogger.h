#pragma once

#include "engine/core/Component.h"

namespace kl {

/// A developer's probe: writes this frame's input to the game log, one line per touch and per
/// key ("touch 0 Moved at 120,80 moved 10,0"). Put it on an object of a test scene to see what a
/// script or a real finger delivers.
class InputLogger : public Component {
 public:
  void update() override;
};

/// Registers the platform's component types.
void registerPlatformTypes();

}  // namespace kl
