#include "game/controls/CameraFacing.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

void CameraFacing::started() { scene_ = &scene(); }

void CameraFacing::lateUpdate() {
  if (kl::Camera* c = kl::Camera::main(scene_ ? *scene_ : scene())) transform().setRotation(c->transform().rotation());
}

void CameraFacing::prefetch() const {
  // A step reads the transform's parent link and local rotation, in its first 24 bytes, and
  // nothing else of the object (the parent's rotation is asked for by the parent's animator).
  const char* t = reinterpret_cast<const char*>(&transform());
  __builtin_prefetch(t);
  __builtin_prefetch(t + 23);
}
