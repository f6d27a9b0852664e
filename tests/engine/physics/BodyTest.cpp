#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Scene.h"

namespace kl::test {
namespace {

class BodyTest : public PhysicsTest {
 protected:
  // A ball of radius 0.5 above a ground box whose top is at y = 0.
  BodyTest() : ground(box("ground", {0, -0.5f, 0}, {20, 1, 20})), ball(sphere("ball", {0, 5, 0}, 0.5f)) {
    body = &ball.gameObject().addComponent<Rigidbody>();
    record(ground);
    record(ball);
  }
  float height() const { return ball.transform().position().y; }
  void run(float seconds) {
    for (int i = 0; i < int(seconds * 60.f + 0.5f); ++i) frame();
  }

  BoxCollider& ground;
  SphereCollider& ball;
  Rigidbody* body = nullptr;
};

TEST_F(BodyTest, FallsOntoTheGroundWithOneContact) {
  run(0.5f);
  // Free fall: 5 - g t^2 / 2 = 3.77 after half a second (a little less with discrete steps).
  EXPECT_NEAR(height(), 3.77f, 0.1f);
  EXPECT_LT(ball.attachedRigidbody()->velocity().y, -4.f);
  EXPECT_TRUE(journal.empty());
  run(2.f);
  EXPECT_NEAR(height(), 0.5f, 0.05f);  // resting on the ground
  EXPECT_EQ(drain(), (Journal{"ground contact ball", "ball contact ground"}));
  run(1.f);
  EXPECT_TRUE(drain().empty());  // one notice per contact start
}

// A sphere without a body moved by code under the falling ball: the ball's step must meet it
// where it was moved, not where Bullet last had it.
TEST_F(BodyTest, LandsOnASphereMovedByCodeUnderIt) {
  SphereCollider& rock = sphere("rock", {10, 1, 0}, 1.f);
  record(rock);
  run(0.25f);
  rock.transform().setPosition({0, 1, 0});
  run(2.5f);
  EXPECT_NEAR(height(), 2.5f, 0.05f);  // on top of the rock
  EXPECT_EQ(drain(), (Journal{"ball contact rock", "rock contact ball"}));
}

TEST_F(BodyTest, StandsStillAtTimeScaleZero) {
  run(0.25f);
  const float before = height();
  engine.time().timeScale = 0.f;
  run(1.f);
  EXPECT_EQ(height(), before);
  engine.time().timeScale = 1.f;
  run(0.25f);
  EXPECT_LT(height(), before);
}

TEST_F(BodyTest, KinematicHoldsUntilReleased) {
  body->isKinematic = true;  // a rocket held in the sky
  run(1.f);
  EXPECT_EQ(height(), 5.f);
  body->isKinematic = false;
  run(0.5f);
  EXPECT_LT(height(), 4.f);
}

TEST_F(BodyTest, WithoutGravityItKeepsItsVelocity) {
  body->useGravity = false;
  run(0.5f);
  EXPECT_NEAR(height(), 5.f, 1e-4f);
  body->setVelocity({1, 0, 0});
  run(1.f);
  EXPECT_NEAR(ball.transform().position().x, 1.f, 0.05f);
  EXPECT_NEAR(height(), 5.f, 1e-4f);
}

TEST_F(BodyTest, DynamicTriggerFallsThroughAndReportsTheGround) {
  ball.isTrigger = true;  // an arrow that only reports what it touches
  run(2.f);
  EXPECT_LT(height(), -1.f);
  EXPECT_EQ(drain(), (Journal{"ball entered ground", "ground entered ball", "ball left ground", "ground left ball"}));
}

TEST_F(BodyTest, MovedByCodeTeleportsADynamicBody) {
  run(0.25f);
  ball.transform().setPosition({3, 10, 0});
  frame();
  EXPECT_NEAR(ball.transform().position().x, 3.f, 1e-4f);
  EXPECT_GT(height(), 9.5f);
}

// Bullet fills the place a leaving collider had in its list of objects with its last one, so
// colliders joining and leaving around bodies in flight move the bodies about in that list:
// the step must still refresh each body's box (the gate sees both pass) and stack them.
TEST_F(BodyTest, BodiesStackWhileCollidersAroundThemComeAndGo) {
  std::vector<Collider*> stones;
  for (int i = 0; i < 6; ++i) stones.push_back(&sphere("stone", {8.f + 2.f * float(i), 1, 8}, 0.5f));
  BoxCollider& lower = box("lower", {0, 6, 0}, {1, 1, 1});
  lower.gameObject().addComponent<Rigidbody>();
  BoxCollider& upper = box("upper", {0, 8, 0}, {1, 1, 1});
  upper.gameObject().addComponent<Rigidbody>();
  BoxCollider& gate = box("gate", {0, 4.f, 0}, {4, 0.2f, 4}, true);
  record(gate);
  ball.setEnabled(false);
  for (int step = 0; step < 180; ++step) {
    // Stones leave and come back in turn: each leave moves Bullet's last object into its place.
    Collider& stone = *stones[std::size_t(step) % stones.size()];
    stone.setEnabled(!stone.isEnabled());
    if (step == 5) lower.setEnabled(false), lower.setEnabled(true);
    frame();
  }
  EXPECT_NEAR(lower.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(upper.transform().position().y, 1.5f, 0.05f);
  EXPECT_NEAR(upper.transform().position().x, 0.f, 0.05f);
  Journal gated;
  for (const std::string& line : drain())
    if (line.rfind("gate ", 0) == 0) gated.push_back(line);
  EXPECT_EQ(gated, (Journal{"gate entered lower", "gate left lower", "gate entered upper", "gate left upper"}));
}

}  // namespace
}  // namespace kl::test
