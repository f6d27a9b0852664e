#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace kl::test {
namespace {

using TriggerTest = PhysicsTest;

// A kinematic sphere (radius 0.5) walks along x through a trigger sphere (radius 2) at the
// origin: it is inside exactly while |x| < 2.5.
TEST_F(TriggerTest, KinematicSphereEntersAndLeavesInOrder) {
  SphereCollider& range = sphere("range", {0, 0, 0}, 2.f, true);
  SphereCollider& enemy = sphere("enemy", {-4, 0, 0}, 0.5f);
  kinematic(enemy);
  record(range);
  record(enemy);
  int enteredAt = -1, leftAt = -1;
  for (int i = 1; i <= 32; ++i) {
    enemy.transform().setPosition({-4.f + 0.25f * i, 0, 0});  // moved by code, like a walker
    frame();
    for (const std::string& line : drain()) {
      if (line == "range entered enemy") enteredAt = i;
      if (line == "range left enemy") leftAt = i;
    }
  }
  // x = -4 + 0.25 i: first inside at i = 7 (x = -2.25), first outside again at i = 26 (x = 2.5).
  EXPECT_EQ(enteredAt, 7);
  EXPECT_EQ(leftAt, 26);
}

TEST_F(TriggerTest, BothObjectsAreToldTriggerFirst) {
  SphereCollider& enemy = sphere("enemy", {5, 0, 0}, 0.5f);  // registered first on purpose
  SphereCollider& range = sphere("range", {0, 0, 0}, 2.f, true);
  kinematic(enemy);
  record(enemy);
  record(range);
  frame();
  enemy.transform().setPosition({1, 0, 0});
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered enemy", "enemy entered range"}));
  enemy.transform().setPosition({5, 0, 0});
  frame();
  EXPECT_EQ(drain(), (Journal{"range left enemy", "enemy left range"}));
}

// The broadphase compares boxes; a sphere's box reaches past the sphere at its corners.
TEST_F(TriggerTest, SphereCornerIsNotInside) {
  SphereCollider& range = sphere("range", {0, 0, 0}, 2.f, true);
  SphereCollider& enemy = sphere("enemy", {2.2f, 0, 2.2f}, 0.5f);  // centres 3.11 apart
  kinematic(enemy);
  record(range);
  frame();
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(world.triggerOverlapCount(), 0u);
}

TEST_F(TriggerTest, EveryShapeTellsInsideFromOutside) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> makeTrigger;
    Vec3 inside, outside;
  };
  const std::vector<Case> cases = {
      {"box 4x2x2",
       [](GameObject& o) {
         o.addComponent<BoxCollider>().size = {4, 2, 2};
       },
       {2.4f, 0, 0},
       {2.6f, 0, 0}},
      {"box turned 45 degrees",
       [](GameObject& o) {
         o.transform().setRotation(eulerDegrees({0, 45, 0}));
         o.addComponent<BoxCollider>().size = {2, 2, 2};
       },
       {1.8f, 0, 0},
       {1.2f, 0, 1.2f}},  // each the other way round unturned
      {"capsule along y, height 6",
       [](GameObject& o) {
         auto& c = o.addComponent<CapsuleCollider>();
         c.radius = 1;
         c.height = 6;
       },
       {0, 3.4f, 0},
       {1.6f, 0, 0}},
      {"sphere with centre offset",
       [](GameObject& o) {
         auto& c = o.addComponent<SphereCollider>();
         c.radius = 1;
         c.center = {0, 0, 10};
       },
       {0, 0, 11.4f},
       {0, 0, 1}},
      {"sphere on a parent scaled by 3",
       [](GameObject& o) {
         o.transform().setLocalScale(Vec3(3.f));
         auto& c = o.scene().createObject("child", &o).addComponent<SphereCollider>();
         c.radius = 1;
         c.isTrigger = true;
       },
       {3.4f, 0, 0},
       {3.6f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& t = object("range", {0, 0, 0});
    c.makeTrigger(t);
    for (Collider* col : t.getComponents<Collider>()) col->isTrigger = true;
    SphereCollider& enemy = sphere("enemy", c.outside, 0.5f);
    kinematic(enemy);
    record(enemy);
    frame();
    EXPECT_TRUE(drain().empty());
    enemy.transform().setPosition(c.inside);
    frame();
    ASSERT_EQ(drain().size(), 1u);
    enemy.transform().setPosition(c.outside);
    frame();
    EXPECT_EQ(drain().size(), 1u);
    engine.scene().removeNow(t);
    engine.scene().removeNow(enemy.gameObject());
    frame();
  }
}

// Box against box has no shortcut: Bullet's narrowphase decides it.
TEST_F(TriggerTest, BoxEnemyThroughBoxTrigger) {
  BoxCollider& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
  BoxCollider& cart = box("cart", {3.1f, 0, 0}, {2, 2, 2});
  kinematic(cart);
  record(zone);
  frame();
  EXPECT_TRUE(drain().empty());
  cart.transform().setPosition({2.9f, 0, 0});
  frame();
  EXPECT_EQ(drain(), (Journal{"zone entered cart"}));
  cart.transform().setPosition({3.1f, 0, 0});
  frame();
  EXPECT_EQ(drain(), (Journal{"zone left cart"}));
}

TEST_F(TriggerTest, CopiesOfATemplateEachJoinTheWorld) {
  SphereCollider& range = sphere("range", {0, 0, 0}, 2.f, true);
  record(range);
  SphereCollider& enemy = sphere("enemy", {10, 0, 0}, 0.5f);
  kinematic(enemy);
  GameObject& copy = engine.scene().instantiate(enemy.gameObject(), Vec3(1, 0, 0), Quat(1, 0, 0, 0));
  EXPECT_EQ(world.colliderCount(), 3u);
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered enemy"}));
  engine.scene().removeNow(copy);
  EXPECT_EQ(world.colliderCount(), 2u);
  EXPECT_NE(enemy.world(), nullptr);  // the original keeps its place
}

TEST_F(TriggerTest, DisablingEndsOverlapsWithoutLeave) {
  SphereCollider& range = sphere("range", {0, 0, 0}, 2.f, true);
  SphereCollider& enemy = sphere("enemy", {1, 0, 0}, 0.5f);
  kinematic(enemy);
  record(range);
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered enemy"}));

  enemy.setEnabled(false);
  frame();
  enemy.transform().setPosition({10, 0, 0});
  frame();
  EXPECT_TRUE(drain().empty());

  // Enabled again inside: a new arrival.
  enemy.transform().setPosition({1, 0, 0});
  enemy.setEnabled(true);
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered enemy"}));

  // Deactivating or removing the object ends the overlap the same way.
  enemy.gameObject().setActive(false);
  frame();
  enemy.gameObject().setActive(true);
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered enemy"}));
  engine.scene().remove(enemy.gameObject());
  frame();
  frame();
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(world.triggerOverlapCount(), 0u);
}

TEST_F(TriggerTest, NoticeToARemovedReceiverIsSkipped) {
  SphereCollider& range = sphere("range", {0, 0, 0}, 2.f, true);
  SphereCollider& a = sphere("a", {10, 0, 0}, 0.5f);
  SphereCollider& b = sphere("b", {12, 0, 0}, 0.5f);
  kinematic(a);
  kinematic(b);
  record(a);
  record(b);
  // The first enemy's arrival removes the second one at once, before its own notices.
  record(range).then = [&](Recorder& r, Collider& other) {
    if (other.gameObject().name() == "a") r.scene().removeNow(b.gameObject());
  };
  frame();
  a.transform().setPosition({1, 0, 0});
  b.transform().setPosition({-1, 0, 0});
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered a", "a entered range"}));
}

// The delivery looks a few notices ahead for the memory each reads: colliders that a hook
// removes while their notices wait just behind (and the notices the removal ends) are passed
// over, and the ones after them still come, in order.
TEST_F(TriggerTest, ColliderRemovedByAHookWhileItsNoticesWaitIsSkipped) {
  SphereCollider& range = sphere("range", {0, 0, 0}, 3.f, true);
  std::vector<SphereCollider*> walkers;
  for (int i = 0; i < 8; ++i) {
    walkers.push_back(&sphere("w" + std::to_string(i), {20.f + 2.f * i, 0, 0}, 0.4f));
    kinematic(*walkers.back());
    record(*walkers.back());
  }
  // The first arrival removes the next four, whose notices were found in the same step.
  record(range).then = [&](Recorder& r, Collider& other) {
    if (other.gameObject().name() == "w0")
      for (int i = 1; i <= 4; ++i) r.scene().removeNow(walkers[static_cast<std::size_t>(i)]->gameObject());
  };
  frame();
  for (int i = 0; i < 8; ++i) walkers[static_cast<std::size_t>(i)]->transform().setPosition({0.1f * i, 0, 0});
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered w0", "w0 entered range", "range entered w5", "w5 entered range",
                              "range entered w6", "w6 entered range", "range entered w7", "w7 entered range"}));
}

// The crowd: capsules without a body moved by code. Against a box or capsule trigger Bullet's
// narrowphase decides, and must see each move (and turn) of the step it is made for.
TEST_F(TriggerTest, StaticCapsuleMovedByCodeThroughBoxAndCapsuleTriggers) {
  BoxCollider& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
  auto& gate = object("gate", {0, 0, 20}).addComponent<CapsuleCollider>();
  gate.radius = 1;
  gate.height = 6;
  gate.isTrigger = true;
  auto& walker = object("walker", {3.6f, 0, 0}).addComponent<CapsuleCollider>();
  walker.radius = 0.5f;
  walker.height = 3;
  record(zone);
  record(gate);
  frame();
  EXPECT_TRUE(drain().empty());
  walker.transform().setPosition({2.4f, 0, 0});
  frame();
  EXPECT_EQ(drain(), (Journal{"zone entered walker"}));
  walker.transform().setPosition({3.1f, 0, 0});  // still in reach only lying along x
  frame();
  EXPECT_EQ(drain(), (Journal{"zone left walker"}));
  walker.transform().setRotation(eulerDegrees({0, 0, 90}));
  frame();
  EXPECT_EQ(drain(), (Journal{"zone entered walker"}));
  walker.transform().setPosition({0, 3.4f, 20});  // away from the zone, lying on the gate's top
  frame();
  EXPECT_EQ(drain(), (Journal{"zone left walker", "gate entered walker"}));
  walker.transform().setPosition({0, 9, 20});
  walker.transform().setPosition({0, 3.4f, 20});  // there and back within the frame: no change
  frame();
  EXPECT_TRUE(drain().empty());
}

TEST_F(TriggerTest, TriggerAndStaticColliderWithoutBodies) {
  // Dropped rule: no Rigidbody is needed on either side for trigger notices.
  SphereCollider& range = sphere("range", {0, 0, 0}, 2.f, true);
  BoxCollider& spot = box("spot", {1, 0, 0}, {1, 1, 1});
  record(range);
  record(spot);
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered spot", "spot entered range"}));
}

TEST_F(TriggerTest, NothingHappensAtTimeScaleZero) {
  SphereCollider& range = sphere("range", {0, 0, 0}, 2.f, true);
  SphereCollider& enemy = sphere("enemy", {5, 0, 0}, 0.5f);
  kinematic(enemy);
  record(range);
  frame();
  engine.time().timeScale = 0.f;
  enemy.transform().setPosition({0, 0, 0});
  frame();
  EXPECT_TRUE(drain().empty());
  engine.time().timeScale = 1.f;
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered enemy"}));
}

TEST_F(TriggerTest, GrowingRadiusTakesInANearbyEnemy) {
  SphereCollider& range = sphere("range", {0, 0, 0}, 1.f, true);
  SphereCollider& enemy = sphere("enemy", {3, 0, 0}, 0.5f);
  kinematic(enemy);
  record(range);
  frame();
  EXPECT_TRUE(drain().empty());
  range.radius = 3.f;  // a turret levelling up
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered enemy"}));
}

// Box triggers far apart (a volley over both ends of the map): the crowd between and beyond
// them meets none, each solid touching one meets that one, whichever trigger lies farthest out.
TEST_F(TriggerTest, SolidsMeetTheTriggersAtEitherEndOfTheMapOnly) {
  BoxCollider& west = box("west", {-20, 0, 0}, {2, 2, 2}, true);
  BoxCollider& east = box("east", {20, 5, 10}, {2, 2, 2}, true);
  record(west);
  record(east);
  struct Case {
    const char* name;
    Vec3 at;
  };
  for (const Case& c :
       {Case{"atWest", {-21.2f, 0, 0}}, Case{"atEast", {20, 6.2f, 10}}, Case{"between", {0, 2, 5}},
        Case{"beyondEast", {23, 5, 10}}, Case{"underEast", {20, 0, 10}}, Case{"pastWest", {-20, 0, -3}}})
    box(c.name, c.at, {0.5f, 0.5f, 0.5f});
  frame();
  Journal told = drain();
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (Journal{"east entered atEast", "west entered atWest"}));
  // The east trigger moves onto the solid between: the box around the triggers follows it.
  east.transform().setPosition({0, 2, 5.5f});
  frame();
  told = drain();
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (Journal{"east entered between", "east left atEast"}));
}

}  // namespace
}  // namespace kl::test
