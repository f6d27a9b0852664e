#include "game/controls/CameraFacing.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

#include <cstring>

void CameraFacing::lateUpdate() {
  kl::Camera* c = kl::Camera::main(scene());
  if (!c) return;
  kl::Transform& t = transform();
  const kl::Quat q = c->transform().rotation();
  const kl::Transform* p = t.parent();
  if (!p) {
    t.setRotation(q);
    return;
  }
  // What setRotation would store. A bar on an enemy walking straight under a still camera
  // faces the same way frame after frame: leaving the same rotation alone keeps its world
  // matrix valid.
  const kl::Quat local = glm::inverse(p->rotation()) * q;
  const kl::Quat stored = glm::normalize(local);
  const kl::Quat now = t.localRotation();
  if (std::memcmp(&stored, &now, sizeof(kl::Quat)) != 0) t.setLocalRotation(local);
}
