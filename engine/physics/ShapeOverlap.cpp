#include "engine/physics/ShapeOverlap.h"

#include <algorithm>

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

}  // namespace kl
