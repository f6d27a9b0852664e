/*
 * Turns the main camera by a fading sine jitter around a rest rotation that overlapping shakes
 * share. `started` joins the shared count, `lateUpdate` sets the rotation afresh from rest each
 * frame so that errors never add up, and `stop` leaves the count once, whether time ran out, the
 * camera went or the object was disabled.
 */
#include "game/controls/CameraShake.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace {
// The camera being shaken, its rotation at rest and how many shakes run on it.
struct Shared {
  kl::Ref<kl::Camera> camera;
  kl::Quat rest{1, 0, 0, 0};
  int running = 0;
};
Shared& shared() {
  static Shared s;
  return s;
}
}  // namespace

void CameraShake::fields(kl::Fields& f) {
  f("degrees", degrees);
  f("seconds", seconds);
}

void CameraShake::started() {
  kl::Camera* cam = kl::Camera::main(scene());
  if (!cam) return;
  Shared& s = shared();
  // A shake that joins others on the same camera must not record the rest rotation: the camera is
  // already turned by then.
  if (s.running == 0 || s.camera.get() != cam) {
    s.camera = cam;
    s.rest = cam->transform().rotation();
    s.running = 0;
  }
  ++s.running;
  running_ = true;
}

void CameraShake::lateUpdate() {
  if (!running_) return;
  elapsed_ += time().unscaledDeltaTime;
  Shared& s = shared();
  kl::Camera* cam = s.camera.get();
  if (!cam || elapsed_ >= seconds) {
    stop();
    return;
  }
  const float fade = 1.f - elapsed_ / seconds;
  // The squared fade settles softly: halfway through, 1.2 degrees has become 1.2 * 0.5 * 0.5 =
  // 0.3.
  const float a = degrees * fade * fade;
  const kl::Vec3 jitter(a * std::sin(elapsed_ * 71.f), a * std::sin(elapsed_ * 53.f + 1.3f), 0.f);
  cam->transform().setRotation(s.rest * kl::eulerDegrees(jitter));
}

void CameraShake::disabled() { stop(); }

void CameraShake::stop() {
  if (!running_) return;
  running_ = false;
  Shared& s = shared();
  if (--s.running <= 0) {
    s.running = 0;
    if (kl::Camera* cam = s.camera.get()) cam->transform().setRotation(s.rest);
  }
}
