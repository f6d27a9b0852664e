#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiFrame.h"

namespace kl {

class Scene;

/// The layout pass: walks every outermost canvas of a scene from the root down, gives each
/// Rect its size and writes its pivot's place into its object's local position (layout
/// groups place their children), combines canvas groups, puts the state tint on the controls'
/// graphics and places slider fills, and records the frame for hit testing and drawing.
/// Runs no game code.
class UiLayout {
 public:
  static void run(Scene& scene, Vec2 screen, UiFrame& out);
};

}  // namespace kl
