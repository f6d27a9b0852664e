#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Scene.h"
#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kl::test {
namespace {

// The world tests a trigger pair again only when its members have moved farther than the pair's
// distance from touching, or, for a walker going straight past a still range, when its line
// comes near the range's boundary. Whatever the movers do (creep along a boundary, cross it at any speed,
// jump, turn, change size), every frame must bring exactly the notices that testing every pair
// every frame brings: the reference below does that from the colliders themselves.
class TriggerSweepTest : public PhysicsTest {
 protected:
  struct Body {
    Collider* collider;
    std::string name;
  };

  template <class C>
  C& add(const std::string& name, Vec3 at, bool trigger, bool moves) {
    GameObject& o = object(name, at);
    C& c = o.addComponent<C>();
    c.isTrigger = trigger;
    if (moves) kinematic(c);
    record(c);
    bodies.push_back({&c, name});
    return c;
  }

  // Every pair with a trigger in it that overlaps now, as "<a> <b>" of both sides.
  std::vector<std::pair<int, int>> overlapping() const {
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < bodies.size(); ++i)
      for (std::size_t j = i + 1; j < bodies.size(); ++j) {
        const Collider& a = *bodies[i].collider;
        const Collider& b = *bodies[j].collider;
        if (!a.isTrigger && !b.isTrigger) continue;
        const std::optional<bool> o =
            sphereOverlap(a.worldShape(a.transform().lossyScale()), a.worldCenter(), a.transform().rotation(),
                          b.worldShape(b.transform().lossyScale()), b.worldCenter(), b.transform().rotation());
        if (o.value_or(false)) out.emplace_back(int(i), int(j));
      }
    return out;
  }

  Journal expected(const std::vector<std::pair<int, int>>& before, const std::vector<std::pair<int, int>>& now) const {
    Journal out;
    auto note = [&](const std::pair<int, int>& p, const char* what) {
      out.push_back(bodies[std::size_t(p.first)].name + " " + what + " " + bodies[std::size_t(p.second)].name);
      out.push_back(bodies[std::size_t(p.second)].name + " " + what + " " + bodies[std::size_t(p.first)].name);
    };
    for (const auto& p : before)
      if (!std::binary_search(now.begin(), now.end(), p)) note(p, "left");
    for (const auto& p : now)
      if (!std::binary_search(before.begin(), before.end(), p)) note(p, "entered");
    std::sort(out.begin(), out.end());
    return out;
  }

  // Where a walker going back and forth between `from` and `to` is after `along` metres.
  static Vec3 backAndForth(Vec3 from, Vec3 to, float along) {
    const float length = glm::distance(from, to);
    const float phase = std::fmod(along, 2 * length);
    const float s = phase < length ? phase : 2 * length - phase;
    return from + (to - from) * (s / length);
  }

  // Plays a frame: its notices must be those of testing every pair, given what overlapped
  // before it. Counts them into `notices`; `before` becomes what overlaps now.
  void frameMatchesEveryPair(int f, std::vector<std::pair<int, int>>& before, int& notices) {
    frame();
    const std::vector<std::pair<int, int>> now = overlapping();
    Journal got = drain();
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, expected(before, now)) << "frame " << f;
    notices += int(got.size());
    before = now;
  }

  std::vector<Body> bodies;
};

TEST_F(TriggerSweepTest, SkippedTestsGiveTheNoticesOfTestingEveryPairEveryFrame) {
  // Ranges of several sizes, two of them overlapping each other, and one that moves.
  add<SphereCollider>("rangeA", {0, 0, 0}, true, false).radius = 5.f;
  add<SphereCollider>("rangeB", {7, 0, 1}, true, false).radius = 3.f;
  add<SphereCollider>("rangeC", {-9, 1, -4}, true, false).radius = 2.f;
  add<SphereCollider>("rangeD", {3, 0, -8}, true, false).radius = 6.5f;
  SphereCollider& drifting = add<SphereCollider>("drifting", {-20, 0, 0}, true, true);
  drifting.radius = 1.5f;
  // A solid box and capsule standing inside ranges: only a range's own moves change them.
  add<BoxCollider>("crate", {4.5f, 0, 0}, false, false).size = {1, 1, 1};
  add<CapsuleCollider>("post", {-7.9f, 1, -4}, false, false).radius = 0.3f;

  // Movers: spheres, upright capsules, a box and a turning capsule, each with its own way of
  // moving (steps from a thousandth of a metre to several metres, some of them jumps).
  struct Mover {
    Collider* c;
    Vec3 from, to;
    float step;     // metres per frame along from-to and back
    int jumpEvery;  // > 0: every so many frames, a jump to a random place
    bool turns = false;
    bool grows = false;
    bool spins = false;  // about its upright axis (a walker turning toward its way), with a wobble
    float along = 0.f;
  };
  std::vector<Mover> movers;
  const float steps[] = {0.0007f, 0.004f, 0.013f, 0.05f, 0.21f, 0.9f, 3.7f};
  std::mt19937 rng(19);
  std::uniform_real_distribution<float> spread(-14.f, 14.f);
  for (int i = 0; i < 21; ++i) {
    const std::string name = "m" + std::to_string(i);
    const Vec3 from(spread(rng), spread(rng) * 0.1f, spread(rng));
    const Vec3 to(spread(rng), spread(rng) * 0.1f, spread(rng));
    Mover m{nullptr, from, to, steps[i % 7], i % 5 == 4 ? 37 : 0};
    if (i % 3 == 0) {
      auto& c = add<SphereCollider>(name, from, false, true);
      c.radius = 0.5f;
      m.grows = i == 9;
      m.c = &c;
    } else if (i % 3 == 1) {
      auto& c = add<CapsuleCollider>(name, from, false, true);
      c.radius = 0.45f;
      c.height = 1.8f;
      m.turns = i == 10;
      m.c = &c;
    } else {
      auto& c = add<BoxCollider>(name, from, false, true);
      c.size = {0.8f, 1.6f, 0.8f};
      m.turns = i == 5;
      m.c = &c;
    }
    movers.push_back(m);
  }
  // Two that creep across a range's boundary and back, a thousandth of a metre a frame: the
  // pair sits within the test's rounding margin for many frames.
  for (int i = 0; i < 2; ++i) {
    auto& c = add<SphereCollider>("creeper" + std::to_string(i), {5.45f + 0.01f * i, 0, 0}, false, true);
    c.radius = 0.5f;
    movers.push_back({&c, {5.47f, 0, 0}, {5.53f, 0, 0}, 0.001f, 0});
  }

  // Long straight walks past rangeA on lines that just touch it, just miss it or just cut it:
  // a walker on a line may wait as long as the line runs clear of the boundary, so where the
  // line meets the boundary, and whether it does, must come out right.
  const float offsets[] = {-0.3f, -0.02f, -1e-3f, 0.f, 1e-3f, 0.02f, 0.6f};
  for (int i = 0; i < 14; ++i) {
    const std::string name = "pass" + std::to_string(i);
    const float x = offsets[i % 7];
    Mover m{nullptr, {0, 0, 0}, {0, 0, 0}, i < 7 ? 0.013f : 0.031f, 0};
    if (i < 7) {
      auto& c = add<SphereCollider>(name, {5.5f + x, 0, -12}, false, true);  // touches at 5.5
      c.radius = 0.5f;
      m = {&c, {5.5f + x, 0, -12}, {5.5f + x, 0, 12}, 0.013f, 0};
    } else {
      auto& c = add<CapsuleCollider>(name, {-12, 0, -5.45f - x}, false, true);  // touches at 5.45
      c.radius = 0.45f;
      c.height = 1.8f;
      m = {&c, {-12, 0, -5.45f - x}, {12, 0, -5.45f - x}, 0.031f, 0};
      m.spins = i % 2 == 0;
    }
    movers.push_back(m);
  }

  frame();
  frame();
  drain();
  std::vector<std::pair<int, int>> before = overlapping();
  int notices = 0;
  for (int f = 1; f <= 2400; ++f) {
    for (Mover& m : movers) {
      Transform& t = m.c->transform();
      m.along += m.step;
      Vec3 p = backAndForth(m.from, m.to, m.along);
      if (m.jumpEvery > 0 && f % m.jumpEvery == 0) p = Vec3(spread(rng), 0, spread(rng));
      if (m.jumpEvery > 0 && f % m.jumpEvery == 0) m.from = p;
      t.setPosition(p);
      if (m.turns) t.setRotation(eulerDegrees({f * 7.f, f * 3.f, 0}));
      if (m.spins) t.setRotation(eulerDegrees({0.02f * std::sin(f * 0.1f), f * 5.f, 0}));
      if (m.grows) static_cast<SphereCollider*>(m.c)->radius = 0.5f + 0.4f * std::sin(f * 0.05f);
    }
    // Both members of its pairs move: each may use only its share of the pair's slack.
    drifting.transform().setPosition({12.f * std::sin(f * 0.031f), 0, 9.f * std::cos(f * 0.017f)});
    ASSERT_NO_FATAL_FAILURE(frameMatchesEveryPair(f, before, notices));
  }
  EXPECT_GT(notices, 200);  // the sweep crossed boundaries, not just stood still
  EXPECT_EQ(world.triggerOverlapCount(), before.size());
}

// A crowd moved by code without bodies (the game's enemies) is placed in batches as the step
// walks it, with colliders of other kinds between its members (a kinematic body, a box, one
// whose shape changes) that are placed as they come: the notices must still be those of testing
// every pair every frame, across batch ends and whatever comes between.
TEST_F(TriggerSweepTest, CrowdMovedByCodeGivesTheNoticesOfTestingEveryPairEveryFrame) {
  for (int i = 0; i < 6; ++i)
    add<SphereCollider>("range" + std::to_string(i), {-12.f + 5.f * float(i), 0, 3.f * float(i % 3) - 3.f}, true, false)
        .radius = 2.f + 0.7f * float(i);
  SphereCollider& drifting = add<SphereCollider>("drifting", {0, 0, 0}, true, true);
  drifting.radius = 2.5f;

  struct Walker {
    Collider* c;
    Vec3 from, to;
    float step;
    bool turns, grows;
    float along = 0.f;
  };
  std::vector<Walker> crowd;
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> spread(-15.f, 15.f);
  const float steps[] = {0.002f, 0.02f, 0.06f, 0.3f, 2.5f};
  // Runs of plain members longer and shorter than a batch between the others.
  for (int i = 0; i < 120; ++i) {
    const std::string name = "w" + std::to_string(i);
    const Vec3 from(spread(rng), 0, spread(rng)), to(spread(rng), 0, spread(rng));
    Walker w{nullptr, from, to, steps[i % 5], i % 3 == 1, i == 62};
    if (i == 13 || i == 97) {
      auto& c = add<CapsuleCollider>(name, from, false, true);  // a kinematic body among them
      c.radius = 0.4f;
      c.height = 2.f;
      w.c = &c;
    } else if (i == 50) {
      auto& c = add<BoxCollider>(name, from, false, false);  // a box: its box is Bullet's to make
      c.size = {0.9f, 1.2f, 0.9f};
      w.c = &c;
    } else if (i % 2 == 0) {
      auto& c = add<SphereCollider>(name, from, false, false);
      c.radius = 0.5f;
      w.c = &c;
    } else {
      auto& c = add<CapsuleCollider>(name, from, false, false);
      c.radius = 0.45f;
      c.height = 1.8f;
      w.c = &c;
    }
    crowd.push_back(w);
  }

  frame();
  drain();
  std::vector<std::pair<int, int>> before = overlapping();
  int notices = 0;
  for (int f = 1; f <= 400; ++f) {
    for (Walker& w : crowd) {
      w.along += w.step;
      const Vec3 p = backAndForth(w.from, w.to, w.along);
      Transform& t = w.c->transform();
      if (w.turns)
        t.setPositionAndRotation(p, eulerDegrees({f * 5.f, f * 11.f, 0}));
      else
        t.setPosition(p);
      if (w.grows) static_cast<SphereCollider*>(w.c)->radius = 0.5f + 0.4f * std::sin(f * 0.07f);
    }
    drifting.transform().setPosition({10.f * std::sin(f * 0.029f), 0, 8.f * std::cos(f * 0.019f)});
    ASSERT_NO_FATAL_FAILURE(frameMatchesEveryPair(f, before, notices));
  }
  EXPECT_GT(notices, 300);
  EXPECT_EQ(world.triggerOverlapCount(), before.size());
}

// A range that comes and goes and is made anew where it was keeps or ends its pairs as a new
// collider does: removing ends them without notices, a new one enters afresh.
TEST_F(TriggerSweepTest, RangeRemadeInPlaceEntersAfresh) {
  SphereCollider& range = add<SphereCollider>("range", {0, 0, 0}, true, false);
  range.radius = 3.f;
  SphereCollider& walker = add<SphereCollider>("walker", {1, 0, 0}, false, true);
  walker.radius = 0.5f;
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered walker", "walker entered range"}));
  range.setEnabled(false);
  frame();
  EXPECT_TRUE(drain().empty());
  range.setEnabled(true);
  frame();
  EXPECT_EQ(drain(), (Journal{"range entered walker", "walker entered range"}));
  // Turned into a kinematic body in place: the same collider, so no notices at all.
  kinematic(range);
  frame();
  walker.transform().setPosition({1.2f, 0, 0});
  frame();
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(world.triggerOverlapCount(), 1u);
}

}  // namespace
}  // namespace kl::test
