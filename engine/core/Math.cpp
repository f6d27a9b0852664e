#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace kl {

namespace {

// glm::angleAxis, without the sine and cosine of a zero angle: most animated rotations turn
// about one axis, and every enemy's walk writes one each frame. sin(+-0) is +-0 and cos(+-0)
// is 1 exactly, so the quaternion is the same to the bit.
Quat angleAxis(float angle, Vec3 axis) {
  const float half = angle * 0.5f;
  const float s = half == 0.f ? half : std::sin(half);
  return Quat(half == 0.f ? 1.f : std::cos(half), axis * s);
}

}  // namespace

Quat eulerDegrees(Vec3 d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 toEulerDegrees(Quat q) {
  // Inverse of R = Ry * Rx * Rz: m[2][1] (row 1, column 2) = -sin(x).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = std::clamp(-m[2][1], -1.f, 1.f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold roll into yaw
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  Vec3 deg = glm::degrees(Vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    deg[i] = std::fmod(deg[i], 360.f);
    if (deg[i] < 0) deg[i] += 360.f;
    if (deg[i] >= 359.9995f) deg[i] = 0;
  }
  return deg;
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  return lookRotationOfDirection(forward / len, up);
}

Quat lookRotationOfDirection(Vec3 f, Vec3 up) {
  Vec3 r = glm::cross(up, f);  // left-handed: up x forward = right
  if (glm::length(r) < 1e-6f) {
    // Looking straight up or down: any right axis perpendicular to f will do.
    r = glm::cross(std::abs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
    r = glm::cross(f, r);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: the images of +X, +Y, +Z
  return glm::normalize(glm::quat_cast(m));
}

float angleDegrees(Vec3 a, Vec3 b) {
  const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0.f;
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / denom, -1.f, 1.f)));
}

Vec3 slerp(Vec3 a, Vec3 b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return glm::mix(a, b, t);
  const Vec3 na = a / la, nb = b / lb;
  const float dot = std::clamp(glm::dot(na, nb), -1.f, 1.f);
  const float theta = std::acos(dot) * t;
  Vec3 rel = nb - na * dot;
  if (glm::length(rel) < 1e-6f) {
    if (dot > 0) return glm::mix(a, b, t);
    // Opposite directions: turn about any perpendicular axis.
    rel = glm::cross(na, std::abs(na.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  }
  rel = glm::normalize(rel);
  return (na * std::cos(theta) + rel * std::sin(theta)) * glm::mix(la, lb, t);
}

}  // namespace kl
