/*
 * Finds a scene's main camera and converts between world space, view space and screen pixels. The
 * projection matrix and the point conversions all take their framing from halfExtent(), so a
 * picked pixel matches what is drawn there, minAspect included. Position and rotation come from
 * the object's transform. findMain() runs when the answer kept by Camera::main no longer holds,
 * and stores a new one.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>

namespace kl {

void Camera::fields(Fields& f) {
  Component::fields(f);
  f("fieldOfView", fieldOfView);
  f("orthographic", orthographic);
  f("orthographicSize", orthographicSize);
  f("nearClipPlane", nearClipPlane);
  f("farClipPlane", farClipPlane);
  f("minAspect", minAspect);
}

Camera* Camera::findMain(Scene& scene) {
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  scene.visit(false, [&](const GameObject& o) {
    for (Camera* c : o.getComponents<Camera>()) {
      if (!c->isActiveAndEnabled()) continue;
      if (!first) first = c;
      if (o.compareTag("MainCamera")) {
        tagged = c;
        return false;
      }
    }
    return true;
  });
  Camera* found = tagged ? tagged : first;
  // "No camera" is stored as an answer too: without the none flag, main() could not tell it from a
  // Ref that has gone null, and would search again on every call.
  detail::mainCamera = {&scene, GameObject::hierarchyClock(), Ref<Camera>(found), found == nullptr, true};
  return found;
}

float Camera::aspect() const { return engine().screen().aspect(); }

Vec2 Camera::halfExtent() const {
  float halfHeight = orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f);
  const float a = aspect();
  // With minAspect 1.5 on a screen of aspect 0.75, halfHeight doubles, so the half width is 2 *
  // 0.75 = 1.5 times the authored half height, just as at aspect 1.5.
  if (minAspect > 0.f && a < minAspect) halfHeight *= minAspect / a;
  return {halfHeight * a, halfHeight};
}

namespace {
// Pixel to -1..1 across the screen.
Vec2 toNormalized(Vec2 pixel, const Screen& s) {
  return {pixel.x / float(std::max(s.width, 1)) * 2.f - 1.f, pixel.y / float(std::max(s.height, 1)) * 2.f - 1.f};
}
Vec2 toPixels(Vec2 n, const Screen& s) {
  return {(n.x + 1.f) * 0.5f * float(s.width), (n.y + 1.f) * 0.5f * float(s.height)};
}
}  // namespace

Ray Camera::screenPointToRay(Vec2 pixel) const {
  const Vec2 n = toNormalized(pixel, engine().screen()) * halfExtent();
  const Transform& t = transform();
  const Quat r = t.rotation();
  if (orthographic) return {t.position() + r * Vec3(n.x, n.y, nearClipPlane), r * Vec3(0, 0, 1)};
  const Vec3 local(n.x, n.y, 1.f);
  // local has z = 1 until it is normalized, so scaling it by nearClipPlane puts the origin exactly
  // on the near plane.
  return {t.position() + r * (local * nearClipPlane), glm::normalize(r * local)};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  const Transform& t = transform();
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  Vec2 n(local.x, local.y);
  if (!orthographic) n /= local.z;  // a point behind the camera mirrors, as on other engines
  n /= halfExtent();
  const Vec2 p = toPixels(n, engine().screen());
  return {p.x, p.y, local.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
  Vec2 n = toNormalized(Vec2(screen), engine().screen()) * halfExtent();
  // The perspective extent is measured at distance 1, so at z = 10 the offset is ten times as
  // large.
  if (!orthographic) n *= screen.z;
  const Transform& t = transform();
  return t.position() + t.rotation() * Vec3(n.x, n.y, screen.z);
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  const Mat4 pose = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  if (orthographic) {
    const Vec2 h = halfExtent();
    return glm::orthoLH_NO(-h.x, h.x, -h.y, h.y, nearClipPlane, farClipPlane);
  }
  // The angle is taken back from halfExtent() because fieldOfView alone would miss the widening
  // for minAspect.
  const float fovY = 2.f * std::atan(halfExtent().y);
  return glm::perspectiveLH_NO(fovY, aspect(), nearClipPlane, farClipPlane);
}

void registerCameraTypes() { TypeRegistry::instance().component<Camera>("Camera"); }

}  // namespace kl
