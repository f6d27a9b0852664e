#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

#include <optional>

namespace kl {

/// Exact overlap of two placed shapes when at least one is a sphere (sphere, box or capsule on
/// the other side): true when they share interior points, false when they at most touch.
/// nullopt when neither is a sphere (Bullet's narrowphase decides those).
std::optional<bool> sphereOverlap(const ColliderShape& a, Vec3 centerA, Quat rotationA, const ColliderShape& b,
                                  Vec3 centerB, Quat rotationB);

}  // namespace kl
