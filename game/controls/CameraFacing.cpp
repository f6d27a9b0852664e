#include "game/controls/CameraFacing.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

void CameraFacing::started() { scene_ = &scene(); }

void CameraFacing::lateUpdate() {
  kl::Camera* c = kl::Camera::main(scene_ ? *scene_ : scene());
  if (!c) return;
  // As setRotation(the camera's rotation), with the vector form of its arithmetic.
  kl::Transform& t = transform();
  const kl::Quat facing = c->transform().rotation();
  if (const kl::Transform* parent = t.parent())
    t.setNormalizedLocalRotation(kl::rotationUnder(parent->rotation(), facing));
  else
    t.setLocalRotation(facing);
}

void CameraFacing::prefetch() const {
  // A step reads the transform's parent link and local rotation, in its first 48 bytes, and
  // nothing else of the object (the parent's rotation is asked for by the parent's animator).
  const char* t = reinterpret_cast<const char*>(&transform());
  __builtin_prefetch(t);
  __builtin_prefetch(t + 47);
}
