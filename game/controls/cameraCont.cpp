/*
 * Turns touches into camera movement each frame: one finger pans across x and z, two change the
 * zoom. The panning limits are fixed in started() around the camera's first position, so it has to
 * run before the first pan. Both pan() and zoom() use cam unchecked and rely on the test at the
 * top of update().
 */
#include "game/controls/cameraCont.h"

#include "engine/core/Engine.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"

#include <algorithm>

void cameraCont::fields(kl::Fields& f) {
  f("perspectiveZoomSpeed", perspectiveZoomSpeed);
  f("orthoZoomSpeed", orthoZoomSpeed);
  f("kaydirmaHizi", kaydirmaHizi);
  f("cam", cam);
  f("cRangex", cRangex);
  f("cRangez", cRangez);
  f("moveMin", moveMin);
}

void cameraCont::methods(kl::Methods& m) { m("SetCameraLock", &cameraCont::SetCameraLock); }

void cameraCont::started() {
  kl::Camera* c = cam.get();
  if (!c) return;
  const kl::Vec3 p = c->transform().position();
  camx = p.x + cRangex;
  camminx = p.x - cRangex;
  camz = p.z + cRangez;
  camminz = p.z - cRangez;
}

void cameraCont::update() {
  if (!cameraMovementOn || !cam) return;
  const auto& touches = engine().input().touches;
  if (touches.size() == 1) {
    pan(touches[0].deltaPosition);
  } else if (touches.size() == 2) {
    const kl::Vec2 a = touches[0].position, b = touches[1].position;
    const kl::Vec2 a0 = a - touches[0].deltaPosition, b0 = b - touches[1].deltaPosition;
    // Spreading fingers give a negative change, which narrows the view: going from 100 to 120
    // apart is -20, and at a speed of 0.3 the field of view drops by 6.
    zoom(glm::distance(a0, b0) - glm::distance(a, b));
  }
}

void cameraCont::pan(kl::Vec2 d) {
  if (glm::length(d) < moveMin) return;
  khiz = kaydirmaHizi;
  kl::Camera& c = *cam;
  const kl::Vec3 p = c.transform().position();
  float x = p.x - d.x * khiz;
  float z = p.z - d.y * khiz;
  // A zoomed-in camera may travel further, so the edges of the map stay reachable.
  const float b = c.fieldOfView < 40.f ? (40.f - c.fieldOfView) * 0.4f : 0.f;
  // At a field of view of 25, b is 15 * 0.4 = 6, so x gains 6 on each side and z gains 3.
  x = std::clamp(x, camminx - b, camx + b);
  z = std::clamp(z, camminz - b / 2, camz + b / 2);
  c.transform().setPosition(kl::Vec3(x, p.y, z));
}

void cameraCont::zoom(float change) {
  kl::Camera& c = *cam;
  if (c.orthographic)
    c.orthographicSize = std::max(c.orthographicSize + change * orthoZoomSpeed, 0.1f);
  else
    c.fieldOfView = std::clamp(c.fieldOfView + change * perspectiveZoomSpeed, 25.f, 40.f);
}
