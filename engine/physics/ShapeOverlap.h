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

/// How far a shape reaches from its centre, for the quick test below: the radius around its
/// core (a sphere's or a capsule's radius; 0 for a box) and how far the core reaches (0 for a
/// sphere, a capsule's half height, a box's half diagonal).
struct ShapeReach {
  float core = 0.f;
  float extent = 0.f;
};
ShapeReach reachOf(const ColliderShape& shape);

/// The answer of sphereOverlap, bit for bit, for shapes whose reaches are `reachA` and
/// `reachB`: most pairs of a crowd are clearly apart or clearly inside each other, and the
/// distance of their centres decides them; only pairs near touching take the exact test.
std::optional<bool> sphereOverlapQuick(const ColliderShape& a, Vec3 centerA, Quat rotationA, ShapeReach reachA,
                                       const ColliderShape& b, Vec3 centerB, Quat rotationB, ShapeReach reachB);

/// How far two shapes (at least one a sphere) may move, together, before sphereOverlap could
/// answer otherwise than it does now: their distance from touching, less a margin for the
/// rounding of that test and of this one. 0 near touching, and when neither is a sphere.
/// When the slack is more than 0, `inside` (if given) is set to sphereOverlap's answer: the
/// shapes are farther from touching than that test's rounding reaches, so the side they are on
/// is its answer.
double sphereSlack(const ColliderShape& a, Vec3 centerA, Quat rotationA, ShapeReach reachA, const ColliderShape& b,
                   Vec3 centerB, Quat rotationB, ShapeReach reachB, bool* inside = nullptr);

/// A bound on how far any point of `shape` moved between two placements of it.
double shapeMoved(const ColliderShape& shape, Vec3 fromCenter, Quat fromRotation, Vec3 toCenter, Quat toRotation);

}  // namespace kl
