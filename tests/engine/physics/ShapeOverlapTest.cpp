#include "engine/physics/ShapeOverlap.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kl
