#pragma once

// Virtual cameras: authored camera poses of which one at a time drives the real camera.
//
// Design note.
// Requirements: a scene authors a handful of views (the menu's main, store, level and settings
// views), each a VirtualCamera with a priority; game code only changes priorities. The real
// camera, the one carrying a CameraBrain, shows the live virtual camera with the highest
// priority. When that choice changes it blends from wherever it is to the new view over a fixed
// time, so views glide instead of cutting, also while game time is stopped.
// Algorithm: once per frame, in the brain's lateUpdate (after update() and the timed sequences
// that change priorities), the brain walks the scene's running virtual cameras (a scene has a
// few, so a walk costs less than keeping a registry in step) and takes the highest priority;
// on a tie it keeps the one it shows, else the first in scene order. A new choice starts a
// blend from the camera's present pose (mid-blend too, so a quick second change never jumps)
// to the chosen camera's pose as it is in each frame (a moving target is followed). The blend
// is eased in and out and runs on real time. The first choice of a run is taken at once, so
// a scene opens on its view. With no live virtual camera the brain leaves the camera alone.
// Data: per virtual camera its priority and optional field of view; per brain the blend's
// start pose, progress and the camera it blends to.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace kl {

class Camera;
class Methods;

/// One authored view: its object's position and rotation, an optional field of view (0 keeps
/// the real camera's) and a priority. The CameraBrain shows the highest live priority.
class VirtualCamera : public Component {
 public:
  std::int32_t priority = 10;
  float fieldOfView = 0.f;

  void fields(Fields& f) override;
  static void methods(Methods& m);

  void SetPriority(int p) { priority = p; }
};

/// Drives its object's Camera from the virtual cameras of the scene (see the note above).
class CameraBrain : public Component {
 public:
  /// Real seconds a change of view takes (0: cut).
  float blendTime = 1.f;

  void fields(Fields& f) override;
  void lateUpdate() override;

  /// The virtual camera shown or blended to, or nullptr.
  VirtualCamera* liveCamera() const { return live_.get(); }
  /// True while a blend is under way.
  bool isBlending() const { return live_ && progress_ < 1.f; }

  /// The live virtual camera with the highest priority in `scene`: ties keep `current`, else
  /// the first in scene order; nullptr when none runs.
  static VirtualCamera* choose(Scene& scene, const VirtualCamera* current);

 private:
  void apply(const VirtualCamera& target, float t);

  Ref<VirtualCamera> live_;
  float progress_ = 1.f;
  Vec3 fromPosition_{0.f};
  Quat fromRotation_{1, 0, 0, 0};
  float fromFieldOfView_ = 60.f;
  bool chosenOnce_ = false;
};

/// Registers VirtualCamera and CameraBrain for content. Idempotent.
void registerVirtualCameraTypes();

}  // namespace kl
