#pragma once

#include "engine/core/Math.h"

namespace kl {

class Scene;

/// Where the main camera looks from, as matrices for one frame.
struct CameraView {
  Mat4 view{1.f};
  Mat4 projection{1.f};
  Vec3 position{0.f};
  Vec3 forward{0, 0, 1};
  Quat rotation{1, 0, 0, 0};
  float nearPlane = 0.3f, farPlane = 1000.f;
  Color background = Color::bytes(164, 190, 206);

  Mat4 viewProjection() const { return projection * view; }
  /// The view of the scene's main camera (Camera::main); false when there is none.
  static bool ofScene(Scene& scene, CameraView& out);
};

}  // namespace kl
