/*
 * Checks that a line's points count as world positions by default and pass through the object's
 * transform once useWorldSpace is off. The same line is then given indices outside its point count
 * and a negative count, which must neither store a point nor fail.
 */
#include "engine/anim/LineRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(LineRenderer, PointsInWorldOrLocalSpace) {
  Engine engine;
  GameObject& o = engine.scene().createObject("laser");
  o.transform().setPosition({1, 2, 3});
  o.transform().setRotation(eulerDegrees({0, 90, 0}));  // local +Z is world +X
  LineRenderer& line = o.addComponent<LineRenderer>();
  EXPECT_EQ(line.positionCount(), 2) << "a beam has two points";
  line.setPosition(0, {0, 0, 0});
  line.setPosition(1, {0, 0, 5});
  auto world = line.worldPositions();
  expectNear(world[1], {0, 0, 5});

  line.useWorldSpace = false;
  world = line.worldPositions();
  expectNear(world[0], {1, 2, 3});
  // The 90 degree turn takes (0, 0, 5) to (5, 0, 0), and the object's position (1, 2, 3) makes
  // that (6, 2, 3).
  expectNear(world[1], {6, 2, 3});

  DiagnosticCapture diagnostics;
  // With two points, 2 and -1 are both out of range.
  line.setPosition(2, {9, 9, 9});
  line.setPosition(-1, {9, 9, 9});
  EXPECT_EQ(diagnostics.lines().size(), 1u) << "reported once";
  EXPECT_EQ(line.position(2), Vec3(0.f));
  line.setPositionCount(3);
  line.setPosition(2, {7, 0, 0});
  EXPECT_EQ(line.position(2), Vec3(7, 0, 0));
  line.setPositionCount(-4);
  EXPECT_EQ(line.positionCount(), 0);
  EXPECT_TRUE(line.worldPositions().empty());
}

}  // namespace
}  // namespace kl
