#include "game/controls/CameraFacing.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

void CameraFacing::lateUpdate() {
  if (kl::Camera* c = kl::Camera::main(scene())) transform().setRotation(c->transform().rotation());
}
