#pragma once

#include "engine/core/Math.h"

namespace kl {

/// A half-line in world space: cameras make them from screen points, physics casts them.
struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};  // unit length when made by the engine

  /// The point `distance` units along the ray.
  Vec3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace kl
