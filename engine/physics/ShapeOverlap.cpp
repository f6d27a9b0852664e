#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>

namespace kl {

namespace {

using Kind = ColliderShape::Kind;

// Squared distance from point p to the segment a-b.
float segmentDistance2(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
  const Vec3 d = p - (a + ab * t);
  return glm::dot(d, d);
}

bool sphereAgainst(float radius, Vec3 c, const ColliderShape& s, Vec3 center, Quat rotation) {
  switch (s.kind) {
    case Kind::Sphere: {
      const Vec3 d = c - center;
      const float r = radius + s.radius;
      return glm::dot(d, d) < r * r;
    }
    case Kind::Capsule: {
      Vec3 axis(0.f);
      axis[s.axis] = s.halfHeight;
      axis = rotation * axis;
      const float r = radius + s.radius;
      return segmentDistance2(c, center - axis, center + axis) < r * r;
    }
    case Kind::Box:
      break;
  }
  // Closest point of the box, in the box's own frame.
  const Vec3 local = glm::inverse(rotation) * (c - center);
  const Vec3 d = local - glm::clamp(local, -s.halfExtents, s.halfExtents);
  return glm::dot(d, d) < radius * radius;
}

}  // namespace

std::optional<bool> sphereOverlap(const ColliderShape& a, Vec3 centerA, Quat rotationA, const ColliderShape& b,
                                  Vec3 centerB, Quat rotationB) {
  if (a.kind == Kind::Sphere) return sphereAgainst(a.radius, centerA, b, centerB, rotationB);
  if (b.kind == Kind::Sphere) return sphereAgainst(b.radius, centerB, a, centerA, rotationA);
  return std::nullopt;
}

ShapeReach reachOf(const ColliderShape& s) {
  switch (s.kind) {
    case Kind::Sphere:
      return {s.radius, 0.f};
    case Kind::Capsule:
      return {s.radius, s.halfHeight};
    case Kind::Box:
      break;
  }
  return {0.f, glm::length(s.halfExtents)};
}

std::optional<bool> sphereOverlapQuick(const ColliderShape& a, Vec3 centerA, Quat rotationA, ShapeReach reachA,
                                       const ColliderShape& b, Vec3 centerB, Quat rotationB, ShapeReach reachB) {
  if (a.kind != Kind::Sphere && b.kind != Kind::Sphere) return std::nullopt;
  // Both spheres: the exact test is as cheap as any shortcut.
  if (a.kind == Kind::Sphere && b.kind == Kind::Sphere) return sphereAgainst(a.radius, centerA, b, centerB, rotationB);
  // The sphere's centre is nearer the other shape than its centre, and farther than that less
  // the other's extent. The exact test rounds in its own way (rotating the offset, the ends of a
  // capsule's segment): the margin covers that, with room, so that whatever the quick test
  // decides the exact one would decide the same; pairs inside the margin take the exact test.
  const ShapeReach& other = a.kind == Kind::Sphere ? reachB : reachA;
  const float radius = a.kind == Kind::Sphere ? a.radius : b.radius;
  const float r = radius + other.core;
  if (!(r >= 0.f) || !(other.extent >= 0.f)) return sphereOverlap(a, centerA, rotationA, b, centerB, rotationB);
  const Vec3 d = centerA - centerB;
  const float d2 = glm::dot(d, d);
  const Vec3 magnitude = glm::max(glm::abs(centerA), glm::abs(centerB));
  const float margin =
      1e-4f * (std::abs(r) + other.extent) + 1e-5f * (magnitude.x + magnitude.y + magnitude.z) + 1e-30f;
  const float inside = r - margin;
  const float outside = r + other.extent + margin;
  if (inside > 0.f && d2 < inside * inside) return true;
  if (d2 > outside * outside) return false;  // false for NaN too: the exact test decides
  return sphereOverlap(a, centerA, rotationA, b, centerB, rotationB);
}

namespace {

using DVec3 = glm::dvec3;
using DQuat = glm::dquat;

DVec3 capsuleAxis(const ColliderShape& s, Quat rotation) {
  // The half height on the capsule's axis (on x for an axis out of range, as indexing the vector
  // would put it), made in registers: written into a vector by index, it went through memory
  // and the read back waited for the writes.
  const double h = s.halfHeight;
  const DVec3 axis(s.axis != 1 && s.axis != 2 ? h : 0.0, s.axis == 1 ? h : 0.0, s.axis == 2 ? h : 0.0);
  return DQuat(rotation) * axis;
}

}  // namespace

namespace detail {

double boxGap(const ColliderShape& box, Vec3 c, Vec3 at, Quat turn, double radius) {
  const DVec3 local = glm::inverse(DQuat(turn)) * (DVec3(c) - DVec3(at));
  const DVec3 half(box.halfExtents);
  return glm::length(local - glm::clamp(local, -half, half)) - radius;
}

}  // namespace detail

double shapeMoved(const ColliderShape& shape, const Vec3& fromCenter, const Quat& fromRotation, const Vec3& toCenter,
                  const Quat& toRotation) {
  // The shape is its core (a point, a segment, a box) grown by a radius; every point of a core
  // is a blend of its corners, so no point moves farther than the farthest corner.
  const DVec3 from(fromCenter), to(toCenter);
  // Not turned: every point moved as the centre did (a walker on a straight leg).
  if (fromRotation == toRotation) return glm::length(to - from);
  // The farthest corner is found by its square, with one root at the end: the root keeps the
  // order of what it is given, so this is the largest of the lengths, bit for bit (a NaN too is
  // passed over, or kept, as the largest of the lengths would).
  switch (shape.kind) {
    case Kind::Sphere:
      return glm::length(to - from);
    case Kind::Capsule: {
      const DVec3 a0 = capsuleAxis(shape, fromRotation), a1 = capsuleAxis(shape, toRotation);
      const DVec3 top = (to + a1) - (from + a0), bottom = (to - a1) - (from - a0);
      return std::sqrt(std::max(glm::dot(top, top), glm::dot(bottom, bottom)));
    }
    case Kind::Box:
      break;
  }
  const DQuat q0(fromRotation), q1(toRotation);
  double far = 0.0;
  for (int corner = 0; corner < 8; ++corner) {
    const DVec3 local(corner & 1 ? shape.halfExtents.x : -shape.halfExtents.x,
                      corner & 2 ? shape.halfExtents.y : -shape.halfExtents.y,
                      corner & 4 ? shape.halfExtents.z : -shape.halfExtents.z);
    const DVec3 d = (to + q1 * local) - (from + q0 * local);
    far = std::max(far, glm::dot(d, d));
  }
  return std::sqrt(far);
}

}  // namespace kl
