#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Collider.h"

namespace kl {

/// The first thing a ray hit. The pointers are valid until the end of the frame.
struct RaycastHit {
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;  // from the ray's origin to `point`
  Collider* collider = nullptr;
  Bounds bounds;  // the hit collider's world bounds

  GameObject& gameObject() const { return collider->gameObject(); }
  Transform& transform() const { return collider->transform(); }
};

}  // namespace kl
