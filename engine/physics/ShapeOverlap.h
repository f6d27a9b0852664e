#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

#include <cmath>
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
/// is its answer. (Defined below.)
inline double sphereSlack(const ColliderShape& a, const Vec3& centerA, const Quat& rotationA, const ShapeReach& reachA,
                          const ColliderShape& b, const Vec3& centerB, const Quat& rotationB, const ShapeReach& reachB,
                          bool* inside = nullptr);

/// A bound on how far any point of `shape` moved between two placements of it. (The placings by
/// reference: passed by value, a quaternion came in two halves put back together through memory,
/// and the step's walk waited for that on every turned collider.)
double shapeMoved(const ColliderShape& shape, const Vec3& fromCenter, const Quat& fromRotation, const Vec3& toCenter,
                  const Quat& toRotation);

namespace detail {
inline double sum(const Vec3& v) { return double(std::abs(v.x)) + std::abs(v.y) + std::abs(v.z); }
/// How far a sphere of `radius` at `c` is from touching the box `box` placed at `at`, turned
/// by `turn` (less than 0 inside).
double boxGap(const ColliderShape& box, Vec3 c, Vec3 at, Quat turn, double radius);

/// `turn * v` for the vector v whose only component is `h` along `axis` (0, 1, 2; any other
/// axis is x, as glm's index takes it), to the bit where glm's rotation gives a finite vector;
/// where it does not, neither does this. glm's formula with the products of v's zeros left out:
/// for finite values they are zeros that only the signs of zero components could show, and a
/// length, a dot product and a sum of magnitudes do not; a turn or a length that is infinite or
/// NaN still leaves a component of the answer infinite or NaN without them.
inline Vec3 turnedAxis(const Quat& turn, int axis, float h) {
  const float x = turn.x, y = turn.y, z = turn.z, w = turn.w;
  switch (axis) {
    case 1: {
      // cross(q, v) = (-p, 0, r); v + (cross(q, v) * w + cross(q, cross(q, v))) * 2
      const float p = h * z, r = x * h;
      return {(y * r - p * w) * 2.f, h - (z * p + r * x) * 2.f, (r * w + p * y) * 2.f};
    }
    case 2: {
      const float p = y * h, r = h * x;  // cross(q, v) = (p, -r, 0)
      return {(p * w + r * z) * 2.f, (z * p - r * w) * 2.f, h - (x * r + p * y) * 2.f};
    }
    default: {
      const float p = z * h, r = h * y;  // cross(q, v) = (0, p, -r)
      return {h - (y * r + p * z) * 2.f, (p * w + r * x) * 2.f, (x * p - r * w) * 2.f};
    }
  }
}

/// sphereSlack with the sphere (of `sphereRadius`, at `c`) known: against `other` placed at `at`.
inline double slackOfSphere(float sphereRadius, const Vec3& c, const ColliderShape& other, const Vec3& at,
                            const Quat& turn, const ShapeReach& reach, bool* inside) {
  using Kind = ColliderShape::Kind;
  const double radius = sphereRadius;
  // A negative size turns the test's inequality around; such a pair is tested at every move.
  if (!(sphereRadius >= 0.f) || !(other.radius >= 0.f) || !(other.halfHeight >= 0.f) || !(other.halfExtents.x >= 0.f) ||
      !(other.halfExtents.y >= 0.f) || !(other.halfExtents.z >= 0.f))
    return 0.0;
  // A sphere or a capsule (every pair of a crowd in range) in floats, as the test itself: the
  // rounding of this sum (a few parts in ten million of the distances and the sizes, bounded
  // in the margin's last term) is far inside the margin for the test's own. A box in doubles.
  // What is left to cover is the test's rounding, which grows with the coordinates and the sizes
  // (as the quick test's margin).
  const float qx = c.x - at.x, qy = c.y - at.y, qz = c.z - at.z;
  double gap = 0.0, reached = 0.0;  // reached: how far the capsule's axis reaches (its sum)
  switch (other.kind) {
    case Kind::Sphere:
      gap = double(std::sqrt(qx * qx + qy * qy + qz * qz)) - (radius + other.radius);
      break;
    case Kind::Capsule: {
      // From the segment's middle, which saves forming its ends; the nearest point is
      // at + axis * s for s in [-1, 1], and the division is left out where s is clamped.
      const Vec3 axis = turnedAxis(turn, other.axis, other.halfHeight);
      const float along = qx * axis.x + qy * axis.y + qz * axis.z;
      const float len2 = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
      const float s = along >= len2 ? 1.f : along <= -len2 ? -1.f : along / len2;
      const float dx = qx - axis.x * s, dy = qy - axis.y * s, dz = qz - axis.z * s;
      gap = double(std::sqrt(dx * dx + dy * dy + dz * dz)) - (radius + other.radius);
      reached = sum(axis);
      break;
    }
    case Kind::Box:
      gap = boxGap(other, c, at, turn, radius);
      break;
  }
  const double sums = sum(c) + sum(at);
  const double margin = 1e-4 * (std::abs(radius) + std::abs(reach.core) + std::abs(reach.extent)) + 2e-5 * sums +
                        1e-5 * std::abs(gap) + 1e-6 + 4e-6 * (sums + reached);
  const double slack = std::abs(gap) - margin;
  if (!(std::isfinite(slack) && slack > 0.0)) return 0.0;
  if (inside) *inside = gap < 0.0;
  return slack;
}
}  // namespace detail

// In the header: the world asks it for tens of thousands of pairs a step, and passing two
// placings to a call cost a good share of the work.
inline double sphereSlack(const ColliderShape& a, const Vec3& centerA, const Quat& rotationA, const ShapeReach& reachA,
                          const ColliderShape& b, const Vec3& centerB, const Quat& rotationB, const ShapeReach& reachB,
                          bool* inside) {
  // The sums of the two centres' magnitudes add up alike in either order.
  if (a.kind == ColliderShape::Kind::Sphere)
    return detail::slackOfSphere(a.radius, centerA, b, centerB, rotationB, reachB, inside);
  if (b.kind == ColliderShape::Kind::Sphere)
    return detail::slackOfSphere(b.radius, centerB, a, centerA, rotationA, reachA, inside);
  return 0.0;
}

}  // namespace kl
