/*
 * Each frame lateUpdate() picks a view with choose(), records the camera's present state if the
 * pick changed, otherwise advances the blend, and lets apply() write the pose and field of view.
 */
#include "engine/render/VirtualCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace kl {

void VirtualCamera::fields(Fields& f) {
  Component::fields(f);
  f("priority", priority);
  f("fieldOfView", fieldOfView);
}

void VirtualCamera::methods(Methods& m) { m("SetPriority", &VirtualCamera::SetPriority); }

void CameraBrain::fields(Fields& f) {
  Component::fields(f);
  f("blendTime", blendTime);
}

VirtualCamera* CameraBrain::choose(Scene& scene, const VirtualCamera* current) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : scene.findAll<VirtualCamera>()) {
    if (!v->isActiveAndEnabled()) continue;
    // A later equal replaces the best only if it is `current`: with A and B both at 10 and B
    // shown, B wins.
    if (!best || v->priority > best->priority || (v->priority == best->priority && v == current)) best = v;
  }
  return best;
}

void CameraBrain::lateUpdate() {
  Camera* cam = gameObject().getComponent<Camera>();
  if (!cam) return;
  VirtualCamera* chosen = choose(scene(), live_.get());
  // live_ and progress_ stay as they are, so the same camera coming back resumes without a new
  // blend.
  if (!chosen) return;
  if (chosen != live_.get()) {
    const bool first = !chosenOnce_;
    chosenOnce_ = true;
    live_ = chosen;
    // Must be read before apply() overwrites the pose; at progress 0 this frame then leaves the
    // camera where it was.
    fromPosition_ = transform().position();
    fromRotation_ = transform().rotation();
    fromFieldOfView_ = cam->fieldOfView;
    progress_ = first || blendTime <= 0.f ? 1.f : 0.f;
  } else if (progress_ < 1.f) {
    progress_ = std::min(1.f, progress_ + engine().time().unscaledDeltaTime / blendTime);
  }
  // Also runs at progress 1, which keeps the camera on a moving target.
  apply(*chosen, progress_);
}

void CameraBrain::apply(const VirtualCamera& target, float t) {
  // For example, t = 0.25 gives 0.0625 * 2.5 = 0.156.
  const float e = t * t * (3.f - 2.f * t);  // ease in and out
  const Transform& to = target.transform();
  transform().setPositionAndRotation(glm::mix(fromPosition_, to.position(), e), slerp(fromRotation_, to.rotation(), e));
  Camera* cam = gameObject().getComponent<Camera>();
  if (cam && target.fieldOfView > 0.f)
    cam->fieldOfView = fromFieldOfView_ + (target.fieldOfView - fromFieldOfView_) * e;
}

void registerVirtualCameraTypes() {
  TypeRegistry::instance().component<VirtualCamera>("VirtualCamera");
  TypeRegistry::instance().component<CameraBrain>("CameraBrain");
}

}  // namespace kl
