#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace kl {

class Scene;
class Camera;

namespace detail {
// Camera::main's last answer.
struct MainCamera {
  const Scene* scene = nullptr;
  std::uint64_t clock = 0;
  Ref<Camera> found;
  bool none = false;
  bool valid = false;
};
inline thread_local MainCamera mainCamera;
}  // namespace detail

/// A view into the scene from its object's position, looking along the object's +Z (left-handed
/// view space: +X right, +Y up, +Z into the screen). Perspective with a vertical field of view,
/// or orthographic with `orthographicSize` = half the view's height in world units. Screen
/// points are pixels of the engine's Screen, origin bottom left, y up; their z is the distance
/// in front of the camera along its forward axis.
class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // degrees, vertical
  bool orthographic = false;
  float orthographicSize = 5.f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  /// Narrowest aspect (width / height) framed as authored; 0 = always. On a narrower screen
  /// the view keeps the width it has at this aspect and shows more above and below instead
  /// of cutting the sides (a desktop window or a browser taller than wide).
  float minAspect = 0.f;

  void fields(Fields& f) override;

  /// The first running camera tagged "MainCamera", else the first running camera, else nullptr.
  [[gnu::always_inline]] static Camera* main(Scene& scene) {
    // Billboards ask once each per frame (a health bar per enemy): the answer is kept while
    // nothing in any scene started, stopped, moved or changed its tag, and read here inline.
    const detail::MainCamera& last = detail::mainCamera;
    if (last.valid && last.scene == &scene && last.clock == GameObject::hierarchyClock()) {
      Camera* c = last.found.get();
      if (c || last.none) return c;
    }
    return findMain(scene);
  }

  /// The ray from the near plane through a screen pixel (perspective: from the eye's direction;
  /// orthographic: parallel to forward).
  Ray screenPointToRay(Vec2 pixel) const;
  /// Pixel position (x, y) and distance in front of the camera (z) of a world point.
  Vec3 worldToScreenPoint(Vec3 world) const;
  /// The world point at pixel (x, y) and distance z in front of the camera.
  Vec3 screenToWorldPoint(Vec3 screen) const;

  /// Width over height of the screen the camera draws to.
  float aspect() const;
  /// World to view space (left-handed, +Z forward), without the object's scale.
  Mat4 viewMatrix() const;
  /// View space to clip space (left-handed, depth -1..1), for the screen's aspect.
  Mat4 projectionMatrix() const;

 private:
  // Half the view's width and height at distance 1 (perspective) or in all (orthographic).
  Vec2 halfExtent() const;

  static Camera* findMain(Scene& scene);
};

/// Registers Camera for content. Idempotent.
void registerCameraTypes();

}  // namespace kl
