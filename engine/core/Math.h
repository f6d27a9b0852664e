#pragma once

#include "engine/core/BitCast.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kl {

// World conventions: left-handed, +X right, +Y up, +Z forward. An object's forward axis is its
// local +Z. Euler angles are degrees applied Z, then X, then Y (roll, pitch, yaw), so a positive
// yaw turns +Z toward +X.

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Equal as stored, bit for bit: what an exact memo may compare, and a write that would change
/// nothing (unlike ==, -0 and +0 differ and a NaN matches itself).
template <class T>
bool sameBits(const T& a, const T& b) {
  // Floats and vectors of floats by their lanes' bits: values just computed sit in registers,
  // and comparing their bytes in memory made each store them lane by lane and read them back
  // wider, which the processor cannot forward (a stall of a dozen cycles or so, every write of
  // every walker's rotation).
  if constexpr (std::is_same_v<T, float>) {
    return bitCast<std::uint32_t>(a) == bitCast<std::uint32_t>(b);
  } else if constexpr (requires {
                         T::length();
                         typename T::value_type;
                       }) {
    if constexpr (std::is_same_v<typename T::value_type, float> && sizeof(T) == sizeof(float) * T::length()) {
      bool same = true;
      for (int i = 0; i < T::length(); ++i) same &= bitCast<std::uint32_t>(a[i]) == bitCast<std::uint32_t>(b[i]);
      return same;
    } else {
      return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
  } else {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
}

/// RGBA colour, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  /// From 0..255 channels, as designers write them.
  static Color bytes(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
};

/// Rotation from Euler degrees (x pitch, y yaw, z roll), applied Z, X, Y.
Quat eulerDegrees(Vec3 degrees);
/// Euler degrees of a rotation, each in [0, 360).
Vec3 toEulerDegrees(Quat q);
/// The rotation whose forward (+Z) points along `forward` and whose up is as close to `up` as
/// possible. A zero direction gives the identity.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
/// lookRotation of `forward / length(forward)`, given that unit direction (a caller remembering
/// facings by direction gets the same quaternion lookRotation makes).
Quat lookRotationOfDirection(Vec3 direction, Vec3 up = Vec3(0, 1, 0));
/// Moves `current` toward `target` by at most `maxDistance`, never past it.
inline Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance) {
  // Inline: a crowd's walkers call it every frame, and a call passes the vectors through memory.
  const Vec3 d = target - current;
  const float dist = glm::length(d);
  if (dist <= maxDistance || dist == 0.f) return target;
  return current + d / dist * maxDistance;
}
/// Unsigned angle between two vectors in degrees (0 for a zero vector).
float angleDegrees(Vec3 a, Vec3 b);
/// Spherical interpolation of rotations, t clamped to 0..1.
inline Quat slerp(Quat a, Quat b, float t) {
  // The ends exactly: a frozen frame (t = 0) must not nudge a rotation by rounding.
  if (!(t > 0.f)) return a;
  if (t >= 1.f) return b;
  return glm::slerp(a, b, t);
}
/// Spherical interpolation of directions (lengths interpolated linearly), t clamped to 0..1.
Vec3 slerp(Vec3 a, Vec3 b, float t);

}  // namespace kl
