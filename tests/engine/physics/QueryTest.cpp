/*
 * Checks ray casts, sphere overlaps and collider bounds against scenes small enough to work out by
 * hand. Queries answer from the state of the last sync or step, so the tests place colliders, call
 * syncTransforms or run a frame, and only then ask. Changes made after that point must stay unseen
 * until the next step. Bounds are the exception: they are read straight from the collider with no
 * sync before them. Most distances follow from a ray that starts at the origin and runs along +Z.
 */
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace kl::test {
namespace {

class QueryTest : public PhysicsTest {
 protected:
  QueryTest() {
    // The list needs its full 32 slots because the position of a name is its layer index; the
    // unnamed ones stay empty.
    std::vector<std::string> names(32);
    names[0] = "Default";
    names[2] = "Ignore Raycast";
    names[8] = "enemy";
    names[9] = "spot";
    world.setLayers(names);
  }
  const Ray forward{{0, 0, 0}, {0, 0, 1}};
};

TEST_F(QueryTest, RayPassesThroughTriggerAndHitsBoxBehind) {
  // The trigger spans z = 3 to 7, right across the ray, so it would be the first hit if triggers
  // were not skipped.
  sphere("range", {0, 0, 5}, 2.f, true);
  BoxCollider& spot = box("spot", {0, 0, 10}, {2, 2, 2});
  world.syncTransforms();
  const auto hit = world.raycast(forward, 100.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &spot);
  EXPECT_EQ(&hit->gameObject(), &spot.gameObject());
  // The box is centred at z = 10 with a half size of 1, so its near face is at 9 and its normal
  // points back along the ray.
  EXPECT_NEAR(hit->distance, 9.f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 9.f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.f, 1e-3f);
  EXPECT_NEAR(hit->bounds.max().y, 1.f, 1e-5f);  // the top of a spot: where a turret stands
}

TEST_F(QueryTest, MaximumDistance) {
  box("spot", {0, 0, 10}, {2, 2, 2});
  world.syncTransforms();
  const struct {
    float maxDistance;
    // The face is at 9, so 8.9 falls short and 9.1 reaches it; zero and negative lengths find
    // nothing.
    bool hits;
  } cases[] = {{8.9f, false}, {9.1f, true}, {0.f, false}, {-1.f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxDistance);
    EXPECT_EQ(world.raycast(forward, c.maxDistance).has_value(), c.hits);
  }
}

TEST_F(QueryTest, LayerMaskChoosesWhatTheRaySees) {
  // The three boxes stand in line with near faces at 4.5, 9.5 and 14.5, so the expected name is
  // the closest box whose layer is in the mask.
  box("near", {0, 0, 5}, {2, 2, 1}).gameObject().setLayer(world.layerIndex("Ignore Raycast"));
  box("middle", {0, 0, 10}, {2, 2, 1}).gameObject().setLayer(world.layerIndex("enemy"));
  box("far", {0, 0, 15}, {2, 2, 1}).gameObject().setLayer(world.layerIndex("spot"));
  world.syncTransforms();
  const struct {
    const char* what;
    LayerMask mask;
    const char* first;  // nullptr: nothing
  } cases[] = {
      {"default mask skips Ignore Raycast", PhysicsLayers::kDefaultRaycast, "middle"},
      {"every layer", PhysicsLayers::kAll, "near"},
      {"spot only", world.layerMask("spot"), "far"},
      {"enemy or spot", world.layerMask("enemy", "spot"), "middle"},
      {"nothing", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto hit = world.raycast(forward, 100.f, c.mask);
    if (!c.first) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().name(), c.first);
  }
}

TEST_F(QueryTest, QueriesSeeObjectsMovedByCodeAfterSync) {
  BoxCollider& spot = box("spot", {0, 0, 10}, {2, 2, 2});
  world.syncTransforms();
  spot.transform().setPosition({0, 0, 20});
  // The transform already says 20, but the query still answers from the synced pose at 10, whose
  // near face is at 9.
  EXPECT_NEAR(world.raycast(forward)->distance, 9.f, 1e-3f);  // as of the last sync
  frame();
  EXPECT_NEAR(world.raycast(forward)->distance, 19.f, 1e-3f);
}

// A capsule without a body, as the crowd is: whatever changes by code, queries see it as of the
// last step and see all of it after the next.
TEST_F(QueryTest, QueriesSeeEveryChangeToACapsuleByCodeAtTheNextStep) {
  struct Case {
    const char* what;
    std::function<void(CapsuleCollider&)> change;
    float after;  // distance along the ray after the step, < 0 for none
  };
  // The capsule starts upright at z = 10 with radius 0.5 and height 3, so the ray meets it at 9.5.
  // Laid along the ray it reaches half its height, 1.5, towards the origin: 10 - 1.5 = 8.5, or 12
  // - 1.5 = 10.5 when also moved. Doubling the scale or the radius makes the radius 1 and gives 9.
  const std::vector<Case> cases = {
      {"moved",
       [](CapsuleCollider& c) {
         c.transform().setPosition({0, 0, 20});
       },
       19.5f},
      {"moved and back",
       [](CapsuleCollider& c) {
         c.transform().setPosition({0, 0, 20});
         c.transform().setPosition({0, 0, 10});
       },
       9.5f},
      {"turned to lie along the ray",
       [](CapsuleCollider& c) {
         c.transform().setRotation(eulerDegrees({90, 0, 0}));
       },
       8.5f},
      {"moved and turned",
       [](CapsuleCollider& c) {
         c.transform().setPositionAndRotation({0, 0, 12}, eulerDegrees({90, 0, 0}));
       },
       10.5f},
      {"scaled", [](CapsuleCollider& c) { c.transform().setLocalScale(Vec3(2.f)); }, 9.f},
      {"wider", [](CapsuleCollider& c) { c.radius = 1.f; }, 9.f},
      {"moved off the ray",
       [](CapsuleCollider& c) {
         c.transform().setPosition({3, 0, 10});
       },
       -1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& walker = object("walker", {0, 0, 10}).addComponent<CapsuleCollider>();
    walker.radius = 0.5f;
    walker.height = 3.f;
    frame();
    c.change(walker);
    ASSERT_TRUE(world.raycast(forward));
    EXPECT_NEAR(world.raycast(forward)->distance, 9.5f, 5e-3f);  // as of the last step
    // A sphere of radius 0 is a valid point query; 9.6 lies 0.1 inside the old surface, so the
    // overlap must agree with the ray.
    EXPECT_EQ(world.overlapSphere({0, 0, 9.6f}, 0.f), std::vector<Collider*>{&walker});
    frame();
    const auto hit = world.raycast(forward);
    if (c.after < 0) {
      EXPECT_FALSE(hit);
    } else {
      ASSERT_TRUE(hit);
      EXPECT_NEAR(hit->distance, c.after, 5e-3f);
      EXPECT_EQ(world.overlapSphere({0, 0, c.after + 0.1f}, 0.f), std::vector<Collider*>{&walker});
    }
    // Without this the walker would still stand on the ray and could be hit in the next case.
    engine.scene().removeNow(walker.gameObject());
  }
}

TEST_F(QueryTest, OverlapSphereByLayerFindsEachColliderOnce) {
  const int enemy = world.layerIndex("enemy");
  auto onLayer = [](Collider& c, int layer) -> Collider& {
    c.gameObject().setLayer(layer);
    return c;
  };
  Collider& close = onLayer(sphere("close", {1, 0, 0}, 0.5f), enemy);
  Collider& big = onLayer(box("big", {0, -1, 0}, {20, 1, 20}), enemy);  // many contact points
  // The nearest point is at 4 - 0.5 = 3.5, beyond the query radius of 3; the next sphere misses by
  // only 0.01, at 3.51 - 0.5 = 3.01.
  onLayer(sphere("far", {4, 0, 0}, 0.5f), enemy);
  onLayer(sphere("justOutside", {0, 0, 3.51f}, 0.5f), enemy);
  onLayer(sphere("range", {0, 0, 0}, 5.f, true), enemy);  // trigger: never found
  onLayer(sphere("default", {0, 1, 0}, 0.5f), 0);
  world.syncTransforms();
  // The vectors are compared in order, so the result must list close before big, and big only once
  // however many points touch.
  EXPECT_EQ(world.overlapSphere({0, 0, 0}, 3.f, world.layerMask("enemy")), (std::vector<Collider*>{&close, &big}));
  EXPECT_EQ(world.overlapSphere({0, 0, 0}, 3.f, 0).size(), 0u);
  // With no mask given, the sphere on layer 0 joins close and big; the trigger stays out.
  EXPECT_EQ(world.overlapSphere({0, 0, 0}, 3.f).size(), 3u);  // every layer
}

TEST_F(QueryTest, BadQueriesAreReportedAndFindNothing) {
  box("spot", {0, 0, 10}, {2, 2, 2});
  world.syncTransforms();
  DiagnosticCapture diagnostics;
  EXPECT_FALSE(world.raycast(Ray{{0, 0, 0}, {0, 0, 0}}));
  EXPECT_TRUE(world.overlapSphere({0, 0, 10}, -1.f).empty());
  // One report for the ray without a direction and one for the negative radius.
  EXPECT_EQ(diagnostics.lines().size(), 2u);
}

TEST_F(QueryTest, BoundsFollowScaleRotationAndParents) {
  GameObject& parent = object("parent", {10, 0, 0});
  parent.transform().setLocalScale({2, 2, 2});
  parent.transform().setRotation(eulerDegrees({0, 90, 0}));
  GameObject& child = engine.scene().createObject("child", &parent);
  child.transform().setLocalPosition({0, 0, 1});  // 2 units along the parent's +Z, now world +X
  auto& b = child.addComponent<BoxCollider>();
  b.size = {1, 2, 4};
  b.center = {0, 1, 0};
  // No sync or frame comes before this, so the bounds must come from the current transforms, the
  // parent's included.
  const Bounds bounds = b.bounds();
  EXPECT_NEAR(bounds.center.x, 12.f, 1e-4f);
  // The local centre offset of 1 along y is doubled by the parent's scale, and the turn about y
  // leaves it alone.
  EXPECT_NEAR(bounds.center.y, 2.f, 1e-4f);
  EXPECT_NEAR(bounds.extents.x, 4.f, 1e-4f);  // local z (4) scaled by 2, halved, turned onto x
  EXPECT_NEAR(bounds.extents.y, 2.f, 1e-4f);
  // Local x (1) scaled by 2 and halved, turned onto world z.
  EXPECT_NEAR(bounds.extents.z, 1.f, 1e-4f);

  auto& cap = child.addComponent<CapsuleCollider>();
  cap.radius = 0.5f;
  cap.height = 3.f;
  cap.direction = 0;  // along local x, world z after the turn
  const Bounds c = cap.bounds();
  // Half the height scaled by 2, 3 * 2 / 2 = 3, lies along world z; across it only the scaled
  // radius counts, 0.5 * 2 = 1.
  EXPECT_NEAR(c.extents.z, 3.f, 1e-4f);
  EXPECT_NEAR(c.extents.x, 1.f, 1e-4f);
}

}  // namespace
}  // namespace kl::test
