#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace kl {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// sameBits is what memos and the transform's setters trust to say a write changes nothing: a
// difference in any one lane, or between +0 and -0, must show; a NaN matches only the same NaN.
TEST(Math, SameBitsComparesEveryLaneBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, float> differ[] = {{0.f, -0.f}, {nan, -nan}, {1.f, std::nextafter(1.f, 2.f)}, {nan, 1.f}};
  EXPECT_TRUE(sameBits(nan, nan));
  const auto check = [&](auto base) {
    for (int lane = 0; lane < base.length(); ++lane)
      for (const auto& [x, y] : differ) {
        auto a = base, b = base;
        a[lane] = x;
        b[lane] = y;
        EXPECT_FALSE(sameBits(a, b)) << base.length() << " lanes, lane " << lane << ": " << x << " vs " << y;
        EXPECT_FALSE(sameBits(a[lane], b[lane]));
        b[lane] = x;
        EXPECT_TRUE(sameBits(a, b)) << base.length() << " lanes, lane " << lane << ": " << x;
      }
  };
  check(Quat(0.5f, -0.25f, 0.125f, 2.f));
  check(Vec4(0.5f, -0.25f, 0.125f, 2.f));
  check(Vec3(1.f, -2.f, 3.f));
  check(Vec2(4.f, 5.f));
  struct Pair {  // anything else: by its bytes
    std::int32_t a;
    float b;
  };
  EXPECT_TRUE(sameBits(Pair{1, -0.f}, Pair{1, -0.f}));
  EXPECT_FALSE(sameBits(Pair{1, -0.f}, Pair{1, 0.f}));
}

TEST(Math, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {350, 270, 5}};
  for (Vec3 e : cases) {
    const Quat q = eulerDegrees(e);
    const Quat back = eulerDegrees(toEulerDegrees(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.f, 1e-5f) << e.x << " " << e.y << " " << e.z;
  }
  expectNear(eulerDegrees({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});   // yaw turns +Z to +X
  expectNear(eulerDegrees({90, 0, 0}) * Vec3(0, 0, 1), {0, -1, 0});  // pitch down
}

TEST(Math, EulerDegreesIsGlmsAxisProductToTheBitSignedZerosIncluded) {
  // Animated rotations are written every frame; their quaternions feed the world matrices and
  // the replay hashes, so the quick path for zero angles must not move a single bit.
  const Vec3 cases[] = {{0, 0, -4}, {-0.f, 0, 4}, {0, -0.f, -0.f}, {-0.f, -0.f, -0.f},   {90, 0, 0},  {0, 0, 90},
                        {55, 0, 0}, {10, 20, 30}, {-0.f, 180, 0},  {1e-30f, 0, -1e-30f}, {350, 0, 5}, {0, 360, 0}};
  auto bits = [](Quat q) {
    std::uint32_t u[4];
    std::memcpy(u, &q, sizeof u);
    return std::vector<std::uint32_t>(u, u + 4);
  };
  for (Vec3 e : cases) {
    const Vec3 r = glm::radians(e);
    const Quat glmWay =
        glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
    EXPECT_EQ(bits(eulerDegrees(e)), bits(glmWay)) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(Math, LookRotationPointsForwardAlongTheDirection) {
  const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
  for (Vec3 d : dirs) expectNear(lookRotation(d) * Vec3(0, 0, 1), glm::normalize(d));
  expectNear(lookRotation(Vec3(1, 0, 0)) * Vec3(0, 1, 0), {0, 1, 0});
  EXPECT_EQ(lookRotation(Vec3(0)), Quat(1, 0, 0, 0));
  // From the unit direction, the same bits (callers remember facings by direction).
  for (Vec3 d : {Vec3(3, 0, -4), Vec3(-0.f, 0, 7), Vec3(1e-3f, 2, 1e-3f), Vec3(0, -5, 0), Vec3(-2, 0.5f, 9)}) {
    const Quat a = lookRotation(d), b = lookRotationOfDirection(d / glm::length(d));
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << d.x << " " << d.y << " " << d.z;
  }
}

TEST(Math, MoveTowardsAngleAndSlerp) {
  expectNear(moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  expectNear(moveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
  EXPECT_NEAR(angleDegrees({1, 0, 0}, {0, 0, 1}), 90.f, 1e-4f);
  EXPECT_EQ(angleDegrees({0, 0, 0}, {0, 0, 1}), 0.f);
  expectNear(slerp(Vec3(1, 0, 0), Vec3(0, 0, 1), 0.5f), glm::normalize(Vec3(1, 0, 1)));
  expectNear(slerp(Vec3(2, 0, 0), Vec3(0, 0, 2), 2.f), {0, 0, 2});
}

}  // namespace
}  // namespace kl
