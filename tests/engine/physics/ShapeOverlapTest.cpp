#include "engine/physics/ShapeOverlap.h"

#include "engine/core/BitCast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace kl {
namespace {

ColliderShape sphereOf(float r) {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.radius = r;
  return s;
}
ColliderShape boxOf(Vec3 half) {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.halfExtents = half;
  return s;
}
ColliderShape capsuleOf(float r, float halfHeight, int axis) {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.radius = r;
  s.halfHeight = halfHeight;
  s.axis = axis;
  return s;
}

// A unit sphere at `at` against a shape at the origin.
TEST(ShapeOverlap, SphereAgainstEachShape) {
  const Quat none(1, 0, 0, 0);
  const Quat yaw45 = eulerDegrees({0, 45, 0});
  const struct {
    const char* what;
    ColliderShape other;
    Quat rotation;
    Vec3 at;
    bool overlaps;
  } cases[] = {
      {"spheres 1.9 apart", sphereOf(1), none, {1.9f, 0, 0}, true},
      {"spheres just touching", sphereOf(1), none, {2, 0, 0}, false},
      {"box face", boxOf({1, 1, 1}), none, {1.99f, 0, 0}, true},
      {"box corner diagonal", boxOf({1, 1, 1}), none, {1.8f, 1.8f, 0}, false},  // 1.13 from the edge
      {"centre inside a box", boxOf({3, 3, 3}), none, {0.5f, 0, 0}, true},
      {"turned box reaches further along x", boxOf({1, 1, 1}), yaw45, {2.3f, 0, 0}, true},
      {"turned box face", boxOf({1, 1, 1}), yaw45, {1.45f, 0, 1.45f}, false},
      {"capsule side", capsuleOf(0.5f, 2, 1), none, {1.4f, 1.5f, 0}, true},
      {"beyond the capsule's cap", capsuleOf(0.5f, 2, 1), none, {0, 3.6f, 0}, false},
      {"capsule along z", capsuleOf(0.5f, 2, 2), none, {0, 0, 3.4f}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sphereOverlap(sphereOf(1), c.at, none, c.other, {0, 0, 0}, c.rotation), c.overlaps);
    // Either order gives the same answer.
    EXPECT_EQ(sphereOverlap(c.other, {0, 0, 0}, c.rotation, sphereOf(1), c.at, none), c.overlaps);
  }
  EXPECT_FALSE(sphereOverlap(boxOf({1, 1, 1}), {0, 0, 0}, none, boxOf({1, 1, 1}), {0, 0, 0}, none));
}

// The quick test must answer as the exact one does for every pair, including pairs within a
// rounding of touching and pairs far from the origin, where the exact test's own rounding is
// largest: a crowd's trigger notices depend on it bit for bit.
TEST(ShapeOverlap, QuickTestAnswersAsTheExactOne) {
  const ColliderShape others[] = {sphereOf(0.45f),          boxOf({0.45f, 0.9f, 0.45f}),
                                  boxOf({0.01f, 3, 0.01f}), capsuleOf(0.45f, 0.45f, 1),
                                  capsuleOf(0.2f, 2, 0),    capsuleOf(1e-3f, 1e-3f, 2)};
  std::mt19937 random(19);
  std::uniform_real_distribution<float> unit(-1.f, 1.f);
  int mismatches = 0, nearTouching = 0;
  for (const float far : {0.f, 37.f, 4000.f, 3e5f})
    for (const ColliderShape& other : others)
      for (int i = 0; i < 4000; ++i) {
        const ColliderShape sphere = sphereOf(i % 2 ? 5.f : 0.3f);
        const Vec3 base = Vec3(unit(random), unit(random) * 0.01f, unit(random)) * far;
        const Quat rotation = glm::normalize(Quat(unit(random), unit(random), unit(random), unit(random)));
        const Vec3 dir = glm::normalize(Vec3(unit(random), unit(random), unit(random)) + Vec3(0, 0, 1e-3f));
        // Distances around both edges of the quick test's band, down to a few float steps.
        const ShapeReach reach = reachOf(other);
        const float edge = sphere.radius + reach.core + (i % 3 == 0 ? reach.extent : 0.f);
        const float step = i % 4 < 2 ? edge * 1e-6f * unit(random) : edge * 0.05f * unit(random);
        const Vec3 at = base + dir * (edge + step);
        const Quat none(1, 0, 0, 0);
        const std::optional<bool> exact = sphereOverlap(sphere, at, none, other, base, rotation);
        const std::optional<bool> quick =
            sphereOverlapQuick(sphere, at, none, reachOf(sphere), other, base, rotation, reach);
        const std::optional<bool> swapped =
            sphereOverlapQuick(other, base, rotation, reach, sphere, at, none, reachOf(sphere));
        mismatches += quick != exact || swapped != exact;
        nearTouching += std::abs(step) < edge * 1e-5f;
      }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(nearTouching, 1000);  // the sweep did reach the rounding edge
}

// The slack is what lets the world skip a pair: moved and turned by less than it in all, the
// two shapes must get the same answer, even right at the test's rounding edge and far from the
// origin; and clearly apart or inside, it must not be needlessly small. Where it is more than 0,
// the side it tells is the test's answer (the world then skips the test).
TEST(ShapeOverlap, MovesWithinTheSlackKeepTheAnswer) {
  const ColliderShape others[] = {sphereOf(0.45f), boxOf({0.45f, 0.9f, 0.45f}), capsuleOf(0.45f, 0.45f, 1),
                                  capsuleOf(0.2f, 2, 0), boxOf({0.01f, 3, 0.01f})};
  std::mt19937 random(23);
  std::uniform_real_distribution<float> unit(-1.f, 1.f);
  auto turn = [&] { return glm::normalize(Quat(unit(random), unit(random), unit(random), unit(random))); };
  int changed = 0, kept = 0, useful = 0, mismatches = 0;
  for (const float far : {0.f, 40.f, 5000.f})
    for (const ColliderShape& other : others)
      for (int i = 0; i < 3000; ++i) {
        const ColliderShape sphere = sphereOf(i % 2 ? 5.f : 0.3f);
        const ShapeReach rs = reachOf(sphere), ro = reachOf(other);
        const Vec3 base = Vec3(unit(random), unit(random) * 0.01f, unit(random)) * far;
        const Quat rotation = turn();
        const Vec3 dir = glm::normalize(Vec3(unit(random), unit(random), unit(random)) + Vec3(0, 0, 1e-3f));
        const float edge = sphere.radius + ro.core + (i % 3 == 0 ? ro.extent : 0.f);
        const float step = edge * (i % 4 == 0 ? 1e-6f : 0.6f) * unit(random);
        const Vec3 at = base + dir * (edge + step);
        const Quat none(1, 0, 0, 0);
        const bool before = *sphereOverlap(sphere, at, none, other, base, rotation);
        bool inside = !before, insideSwapped = !before;
        const double slack = sphereSlack(sphere, at, none, rs, other, base, rotation, ro, &inside);
        // With room to move, the slack's side is the test's answer, whichever shape comes first.
        if (slack > 0.0) {
          EXPECT_EQ(sphereSlack(other, base, rotation, ro, sphere, at, none, rs, &insideSwapped), slack);
          mismatches += inside != before || insideSwapped != before;
        }
        useful += slack > 0.01 * edge;
        // Somewhere up to the whole slack, shared in a random way between the two.
        const float share = 0.5f + 0.5f * unit(random);
        const Vec3 move = glm::normalize(Vec3(unit(random), unit(random), unit(random))) *
                          float(slack * 0.999 * (0.5 + 0.5 * unit(random)));
        const Vec3 at2 = at + move * share;
        Vec3 base2 = base;
        Quat rotation2 = rotation;
        // The other shape moves or turns by what is left, as shapeMoved counts it.
        const double left = slack - shapeMoved(sphere, at, none, at2, none);
        for (float t = 1.f; t > 1e-4f; t *= 0.5f) {
          const Vec3 b2 = base - move * (1 - share) * t;
          const Quat r2 = glm::normalize(glm::slerp(rotation, turn(), 0.02f * t));
          if (shapeMoved(other, base, rotation, b2, r2) < left) {
            base2 = b2;
            rotation2 = r2;
            break;
          }
        }
        const bool after = *sphereOverlap(sphere, at2, none, other, base2, rotation2);
        changed += after != before;
        kept += slack > 0.0;
      }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(kept, 20000);    // most placements are not at the edge
  EXPECT_GT(useful, 15000);  // and have room to move
  // Odd sizes turn the test around: no room at all.
  EXPECT_EQ(sphereSlack(sphereOf(-3), {9, 0, 0}, {1, 0, 0, 0}, {}, sphereOf(0.5f), {}, {1, 0, 0, 0}, {}), 0.0);
  EXPECT_EQ(sphereSlack(boxOf({1, 1, 1}), {}, {1, 0, 0, 0}, {}, boxOf({1, 1, 1}), {3, 0, 0}, {1, 0, 0, 0}, {}), 0.0);
}

// The slack turns a capsule's axis by the products that are not of zeros alone: every component
// must be glm's to the bit (a zero's sign aside) wherever glm's is finite, and not all finite
// where glm's is not, over special values in every place and an axis out of range.
TEST(ShapeOverlap, TurnedAxisIsGlmsTurn) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float values[] = {0.f, -0.f, 1.f, -0.5f, 0.7071068f, 1e-40f, 3e38f, -inf, nan};
  const float heights[] = {0.f, -0.f, 0.45f, 2e38f, 1e-42f, inf, nan};
  const auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  std::vector<Quat> turns;
  for (const float x : values)
    for (const float y : values)
      for (const float z : values)
        for (const float w : values) turns.emplace_back(w, x, y, z);
  std::mt19937 random(29);
  std::uniform_real_distribution<float> unit(-1.f, 1.f);
  for (int i = 0; i < 2000; ++i)
    turns.push_back(glm::normalize(Quat(unit(random), unit(random), unit(random), unit(random))));
  int mismatches = 0, checked = 0;
  for (const int axis : {0, 1, 2, 3, -1})
    for (const float h : heights)
      for (const Quat& q : turns) {
        Vec3 v(0.f);
        v[axis >= 0 && axis <= 2 ? axis : 0] = h;
        const Vec3 expected = q * v, got = detail::turnedAxis(q, axis, h);
        const bool same = finite(expected) ? got == expected : !finite(got);
        checked += finite(expected);
        if (!same && ++mismatches <= 5)
          ADD_FAILURE() << "axis " << axis << " h " << h << " q " << q.w << " " << q.x << " " << q.y << " " << q.z
                        << ": " << got.x << " " << got.y << " " << got.z << " for " << expected.x << " " << expected.y
                        << " " << expected.z;
      }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(checked, 20000);  // the finite turns were compared, not only the odd ones
}

TEST(ShapeOverlap, QuickTestLeavesOddShapesToTheExactOne) {
  const Quat none(1, 0, 0, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    ColliderShape sphere, other;
    Vec3 at;
  } cases[] = {
      {"negative radius", sphereOf(-3), capsuleOf(0.5f, 1, 1), {2, 0, 0}},
      {"negative capsule height", sphereOf(1), capsuleOf(0.5f, -2, 1), {0, 2.5f, 0}},
      {"point sphere in a box", sphereOf(0), boxOf({1, 1, 1}), {0.5f, 0, 0}},
      {"not a number", sphereOf(1), boxOf({1, 1, 1}), {nan, 0, 0}},
      {"infinitely far", sphereOf(1), capsuleOf(0.5f, 1, 1), {inf, 0, 0}},
      {"infinite box", sphereOf(1), boxOf({inf, 1, 1}), {3, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sphereOverlapQuick(c.sphere, c.at, none, reachOf(c.sphere), c.other, {0, 0, 0}, none, reachOf(c.other)),
              sphereOverlap(c.sphere, c.at, none, c.other, {0, 0, 0}, none));
  }
  EXPECT_FALSE(sphereOverlapQuick(boxOf({1, 1, 1}), {0, 0, 0}, none, {}, boxOf({1, 1, 1}), {0, 0, 0}, none, {}));
}

// How far a turned shape moved is the longest move of a corner of its core, bit for bit as the
// lengths themselves would give it, whichever way it is found: NaN turns (a basis gone bad)
// and signed zeros included.
TEST(ShapeOverlap, MoveOfATurnedShapeIsItsFarthestCornersBitForBit) {
  using DVec3 = glm::dvec3;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto corners = [](const ColliderShape& s) {
    std::vector<DVec3> out;
    if (s.kind == ColliderShape::Kind::Capsule) {
      DVec3 axis(0.0);
      axis[s.axis] = s.halfHeight;
      return std::vector<DVec3>{axis, -axis};
    }
    for (int c = 0; c < 8; ++c)
      out.emplace_back(c & 1 ? s.halfExtents.x : -s.halfExtents.x, c & 2 ? s.halfExtents.y : -s.halfExtents.y,
                       c & 4 ? s.halfExtents.z : -s.halfExtents.z);
    return out;
  };
  // Each corner's own length, the largest kept as the game has always kept it.
  const auto farthest = [&](const ColliderShape& s, Vec3 from, Quat q0, Vec3 to, Quat q1) {
    const std::vector<DVec3> cs = corners(s);
    const auto move = [&](DVec3 local) {
      return glm::length((DVec3(to) + glm::dquat(q1) * local) - (DVec3(from) + glm::dquat(q0) * local));
    };
    if (s.kind == ColliderShape::Kind::Capsule) return std::max(move(cs[0]), move(cs[1]));
    double far = 0.0;
    for (const DVec3& c : cs) far = std::max(far, move(c));
    return far;
  };
  const ColliderShape shapes[] = {capsuleOf(0.45f, 0.45f, 1), capsuleOf(0.3f, 1.7f, 0), capsuleOf(1, 0, 2),
                                  boxOf({0.5f, 2, 0.25f}),    boxOf({0, 0, 0}),         boxOf({-0.f, 1e-20f, 3e4f})};
  std::mt19937 random(17);
  std::uniform_real_distribution<float> any(-1.f, 1.f), far(-500.f, 500.f);
  const auto turn = [&] {
    return glm::normalize(Quat(any(random), any(random), any(random), any(random)) + Quat(0.01f, 0, 0, 0));
  };
  struct Move {
    Vec3 from, to;
    Quat q0, q1;
  };
  std::vector<Move> moves = {
      {Vec3(-0.f), Vec3(0.f), Quat(1, 0, 0, 0), Quat(0, 0, 1, 0)},
      {Vec3(1, 2, 3), Vec3(1, 2, 3), Quat(0, -0.f, 1, 0), Quat(0, 0, 1, -0.f)},  // -0 turns: no move at all
      {Vec3(1, 2, 3), Vec3(1, 2, 3), Quat(1, 0, 0, 0), Quat(0, 1, 0, 0)},
      {Vec3(0), Vec3(1), Quat(nan, nan, nan, nan), Quat(1, 0, 0, 0)},
      {Vec3(0), Vec3(1), Quat(1, 0, 0, 0), Quat(nan, 0, 0, 0)},
      {Vec3(0), Vec3(1), Quat(0, nan, 0, 0), Quat(0, 0, -nan, 0)},
  };
  for (int i = 0; i < 200; ++i) {
    const Vec3 from(far(random), far(random), far(random));
    const Quat q0 = turn();
    moves.push_back({from, i % 3 ? from + Vec3(any(random), 0, any(random)) * 0.1f : from, q0,
                     i % 2 ? glm::normalize(glm::slerp(q0, turn(), 0.01f)) : turn()});
  }
  for (const ColliderShape& s : shapes)
    for (const Move& m : moves)
      EXPECT_EQ(bitCast<std::uint64_t>(shapeMoved(s, m.from, m.q0, m.to, m.q1)),
                bitCast<std::uint64_t>(farthest(s, m.from, m.q0, m.to, m.q1)))
          << int(s.kind) << " " << m.from.x << " " << m.q0.w << " " << m.q1.w;
}

}  // namespace
}  // namespace kl
