#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace kl {

/// The input of one frame, filled by the platform (SDL events or a script) before the frame
/// runs. Positions are in screen pixels with the origin at the bottom left, y up. The platform
/// never lets a touch begin and end in the same frame (a quick tap's release waits for the next
/// frame), so a touch-down is always seen as Began and `pointerPressed` before its release.
struct Input {
  struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};
    Vec2 deltaPosition{0.f};  // movement since the last frame
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
  };

  bool pointerHeld = false;
  bool pointerPressed = false;   // went down this frame (a touch-down counts)
  bool pointerReleased = false;  // went up this frame
  Vec2 pointerPosition{0.f};
  std::vector<Touch> touches;
  std::vector<std::string> keysPressed;  // key names pressed this frame ("A", "Escape")

  bool keyPressed(const std::string& name) const {
    for (const auto& k : keysPressed)
      if (k == name) return true;
    return false;
  }
  /// Clears what only lasts one frame (presses, releases, keys, ended touches, deltas).
  void beginFrame() {
    pointerPressed = false;
    pointerReleased = false;
    keysPressed.clear();
    std::erase_if(touches, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (Touch& t : touches) {
      t.deltaPosition = Vec2(0.f);
      t.phase = Touch::Phase::Stationary;
    }
  }
};

}  // namespace kl
