/*
 * Copies the main camera's pose, matrices and clip distances into one plain struct for the frame.
 */
#include "engine/render/CameraView.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace kl {

bool CameraView::ofScene(Scene& scene, CameraView& out) {
  const Camera* camera = Camera::main(scene);
  // Nothing has been written to out yet, so it keeps its old values.
  if (!camera) return false;
  const Transform& t = camera->transform();
  out.position = t.position();
  out.rotation = t.rotation();
  out.forward = t.forward();
  out.view = camera->viewMatrix();
  out.projection = camera->projectionMatrix();
  out.nearPlane = camera->nearClipPlane;
  out.farPlane = camera->farClipPlane;
  return true;
}

}  // namespace kl
