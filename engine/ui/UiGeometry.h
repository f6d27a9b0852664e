#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace kl {

/// The ray that hits a screen-space canvas at screen point `p`. Rays into a canvas are in its
/// space: screen pixels (z toward the screen) for screen-space canvases, the world for
/// world-space ones.
inline Ray screenSpaceRay(Vec2 p) { return {Vec3(p, -1000.f), Vec3(0.f, 0.f, 1.f)}; }

/// An axis-aligned rectangle: lower-left corner and size.
struct Box {
  Vec2 min{0.f};
  Vec2 size{0.f};

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

}  // namespace kl
