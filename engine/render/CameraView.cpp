#include "engine/render/CameraView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

namespace kl {

bool CameraView::ofScene(const Scene& scene, float aspect, CameraView& out) {
  GameObject* camera = scene.findWithTag("MainCamera");
  if (!camera) return false;
  const Transform& t = camera->transform();
  out.position = t.position();
  out.forward = t.forward();
  // The view matrix undoes the camera's pose (scale ignored); the world is left-handed with
  // +Z forward, so the left-handed projection keeps +Z going into the screen.
  const Mat4 pose = glm::translate(Mat4(1.f), out.position) * glm::mat4_cast(t.rotation());
  out.view = glm::inverse(pose);
  out.projection = glm::perspectiveLH_NO(glm::radians(60.f), aspect, out.nearPlane, out.farPlane);
  return true;
}

}  // namespace kl
