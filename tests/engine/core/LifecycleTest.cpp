#include "engine/core/BitCast.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneLoader.h"
#include "tests/support/Probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace kl {
namespace {

using test::Probe;
using Journal = std::vector<std::string>;

// A probe that runs a callback in update(), for hooks that act during a frame.
class Actor : public Probe {
 public:
  using Probe::Probe;
  std::function<void(Actor&)> onUpdate;
  void update() override {
    Probe::update();
    if (onUpdate) onUpdate(*this);
  }
};

// A component type nothing else derives from or is.
class Unrelated : public Component {};

// Builds scenes by hand through a tiny source, so scene loads can be tested without content.
class HandSource : public SceneSource {
 public:
  std::vector<std::function<void(Scene&)>> builders;
  int sceneCount() const override { return static_cast<int>(builders.size()); }
  std::unique_ptr<Scene> buildScene(Engine& e, int index) override {
    auto s = std::make_unique<Scene>(e, "scene" + std::to_string(index), index);
    builders[index](*s);
    return s;
  }
};

std::vector<std::string> drain(Journal& j) {
  Journal out;
  out.swap(j);
  return out;
}

TEST(Lifecycle, HooksRunInFrameOrder) {
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine engine;
  GameObject& a = engine.scene().createObject("a");
  a.addComponent<Probe>(j, "a");
  EXPECT_EQ(drain(j), (Journal{"a.created", "a.enabled"}));
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"a.started", "a.update", "a.lateUpdate"}));
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"a.update", "a.lateUpdate"}));
}

// Frame lists keep their order through any mix of stops, restarts and removals: a component
// that starts running again goes to the end, and the holes left behind are closed only now and
// then, so later removals must still find the right entries.
TEST(Lifecycle, FrameListsKeepTheirOrderThroughStopsAndRemovals) {
  Journal j;
  Engine engine;
  std::vector<Ref<Probe>> probes;  // a removed probe is freed at the end of its frame
  for (int i = 0; i < 40; ++i)
    probes.emplace_back(engine.scene().createObject("o" + std::to_string(i)).addComponent<Probe>(j, std::to_string(i)));
  engine.frame(0.1f);
  std::vector<std::string> order;  // what should run, in order
  for (const Ref<Probe>& p : probes) order.push_back(p->label);
  std::mt19937 rng(7);
  for (int frame = 0; frame < 60; ++frame) {
    for (int k = 0; k < 3; ++k) {
      Probe* q = probes[rng() % probes.size()].get();
      if (!q || !q->alive()) continue;
      Probe& p = *q;
      const auto at = std::find(order.begin(), order.end(), p.label);
      switch (rng() % 3) {
        case 0:  // stops, or starts again at the end
          p.setEnabled(!p.isEnabled());
          if (at != order.end())
            order.erase(at);
          else
            order.push_back(p.label);
          break;
        case 1:
          if (at != order.end()) order.erase(at);
          engine.scene().removeNow(p.gameObject());
          break;
        default:
          break;  // left alone
      }
    }
    j.clear();
    engine.frame(0.1f);
    std::vector<std::string> updates, lates;
    for (const std::string& e : j) {
      const auto dot = e.find('.');
      if (e.substr(dot) == ".update") updates.push_back(e.substr(0, dot));
      if (e.substr(dot) == ".lateUpdate") lates.push_back(e.substr(0, dot));
    }
    ASSERT_EQ(updates, order) << "frame " << frame;
    ASSERT_EQ(lates, order) << "frame " << frame;
  }
}

// A paused update keeps its place: through stops, restarts (which resume it) and removals
// around it, and through the closing of holes, the updates that run are the unpaused running
// ones in frame order, while the late updates are not paused at all.
TEST(Lifecycle, PausedUpdatesKeepTheirPlaceInTheFrameOrder) {
  Journal j;
  Engine engine;
  std::vector<Ref<Probe>> probes;
  for (int i = 0; i < 40; ++i)
    probes.emplace_back(engine.scene().createObject("o" + std::to_string(i)).addComponent<Probe>(j, std::to_string(i)));
  engine.frame(0.1f);
  std::vector<std::pair<std::string, bool>> order;  // running, in order, and whether paused
  for (const Ref<Probe>& p : probes) order.emplace_back(p->label, false);
  std::mt19937 rng(11);
  for (int frame = 0; frame < 80; ++frame) {
    for (int k = 0; k < 4; ++k) {
      Probe* q = probes[rng() % probes.size()].get();
      if (!q || !q->alive()) continue;
      Probe& p = *q;
      const auto at = std::find_if(order.begin(), order.end(), [&](const auto& e) { return e.first == p.label; });
      switch (rng() % 4) {
        case 0:  // paused or resumed (neither does anything to one that is not running)
          if (at != order.end()) at->second = !at->second;
          if (at != order.end() && at->second)
            p.pauseUpdate();
          else
            p.resumeUpdate();
          break;
        case 1:  // stops, or starts again at the end, unpaused
          p.setEnabled(!p.isEnabled());
          if (at != order.end())
            order.erase(at);
          else
            order.emplace_back(p.label, false);
          break;
        case 2:
          if (rng() % 4 == 0) {
            if (at != order.end()) order.erase(at);
            engine.scene().removeNow(p.gameObject());
          }
          break;
        default:
          break;
      }
    }
    j.clear();
    engine.frame(0.1f);
    std::vector<std::string> updates, lates, expectUpdates, expectLates;
    for (const std::string& e : j) {
      const auto dot = e.find('.');
      if (e.substr(dot) == ".update") updates.push_back(e.substr(0, dot));
      if (e.substr(dot) == ".lateUpdate") lates.push_back(e.substr(0, dot));
    }
    for (const auto& [label, paused] : order) {
      if (!paused) expectUpdates.push_back(label);
      expectLates.push_back(label);
    }
    ASSERT_EQ(updates, expectUpdates) << "frame " << frame;
    ASSERT_EQ(lates, expectLates) << "frame " << frame;
  }
}

// Pausing takes effect from the next call the frame would make, resuming from the entry's own
// place: one resumed by a component before it runs in that same frame, one resumed by a
// component after it runs in the next.
TEST(Lifecycle, AResumedUpdateRunsFromItsOwnPlace) {
  Journal j;
  Engine engine;
  Scene& scene = engine.scene();
  Actor& first = scene.createObject("first").addComponent<Actor>(j, "first");
  Actor& middle = scene.createObject("middle").addComponent<Actor>(j, "middle");
  Actor& last = scene.createObject("last").addComponent<Actor>(j, "last");
  engine.frame(0.1f);
  middle.onUpdate = [](Actor& self) { self.pauseUpdate(); };  // as it returns: runs no more
  j.clear();
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"first.update", "middle.update", "last.update", "first.lateUpdate", "middle.lateUpdate",
                               "last.lateUpdate"}));
  middle.onUpdate = nullptr;
  engine.frame(0.1f);
  EXPECT_EQ(drain(j),
            (Journal{"first.update", "last.update", "first.lateUpdate", "middle.lateUpdate", "last.lateUpdate"}));
  first.onUpdate = [&](Actor&) { middle.resumeUpdate(); };
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"first.update", "middle.update", "last.update", "first.lateUpdate", "middle.lateUpdate",
                               "last.lateUpdate"}));
  first.onUpdate = nullptr;
  first.pauseUpdate();
  last.onUpdate = [&](Actor&) { first.resumeUpdate(); };
  engine.frame(0.1f);
  EXPECT_EQ(drain(j),
            (Journal{"middle.update", "last.update", "first.lateUpdate", "middle.lateUpdate", "last.lateUpdate"}));
  last.onUpdate = nullptr;
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"first.update", "middle.update", "last.update", "first.lateUpdate", "middle.lateUpdate",
                               "last.lateUpdate"}));
}

TEST(Lifecycle, FocusLossReachesRunningComponentsOnly) {
  Journal j;
  Engine engine;
  engine.scene().createObject("a").addComponent<Probe>(j, "a");
  GameObject& b = engine.scene().createObject("b");
  b.addComponent<Probe>(j, "b");
  b.setActive(false);
  engine.frame(0.1f);
  drain(j);
  engine.focusLost();
  EXPECT_EQ(drain(j), (Journal{"a.focusLost"}));
}

TEST(Lifecycle, InactiveObjectIsCreatedOnFirstActivation) {
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine engine;
  GameObject& parent = engine.scene().createObject("parent");
  parent.setActive(false);
  GameObject& child = engine.scene().createObject("child", &parent);
  child.addComponent<Probe>(j, "c");
  engine.frame(0.1f);
  EXPECT_TRUE(j.empty());
  EXPECT_FALSE(child.activeInHierarchy());
  parent.setActive(true);
  EXPECT_EQ(drain(j), (Journal{"c.created", "c.enabled"}));
  parent.setActive(false);
  EXPECT_EQ(drain(j), (Journal{"c.disabled"}));
}

TEST(Lifecycle, DisabledComponentIsCreatedButNotEnabled) {
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine engine;
  GameObject& o = engine.scene().createObject("o");
  o.setActive(false);
  Probe& p = o.addComponent<Probe>(j, "p");
  p.setEnabled(false);
  o.setActive(true);
  EXPECT_EQ(drain(j), (Journal{"p.created"}));
  engine.frame(0.1f);
  EXPECT_TRUE(j.empty());
  p.setEnabled(true);
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"p.enabled", "p.started", "p.update", "p.lateUpdate"}));
}

TEST(Lifecycle, CopyMadeDuringAFrameStartsBeforeItsFirstUpdate) {
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine engine;
  Scene& scene = engine.scene();
  GameObject& proto = scene.createObject("proto");
  proto.setActive(false);
  proto.addComponent<Probe>(j, "copy");
  GameObject& spawner = scene.createObject("spawner");
  Actor& actor = spawner.addComponent<Actor>(j, "spawner");
  actor.onUpdate = [&](Actor& self) {
    GameObject& c = self.scene().instantiate(proto, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
    c.setActive(true);
    self.onUpdate = nullptr;
  };
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"spawner.created", "spawner.enabled", "spawner.started", "spawner.update",
                               "copy.created", "copy.enabled", "spawner.lateUpdate"}));
  engine.frame(0.1f);
  EXPECT_EQ(drain(j),
            (Journal{"copy.started", "spawner.update", "copy.update", "spawner.lateUpdate", "copy.lateUpdate"}));
}

TEST(Lifecycle, CopyRedirectsInnerReferencesAndKeepsOuterOnes) {
  struct Linker : Component {
    Ref<GameObject> inner, outer;
    void fields(Fields& f) override {
      f("inner", inner);
      f("outer", outer);
    }
  };
  Engine engine;
  Scene& s = engine.scene();
  GameObject& outside = s.createObject("outside");
  GameObject& root = s.createObject("root");
  GameObject& head = s.createObject("head", &root);
  Linker& l = root.addComponent<Linker>();
  l.inner = head;
  l.outer = outside;
  GameObject& copy = s.instantiate(root, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
  Linker* cl = copy.getComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->inner.get(), copy.child(0));
  EXPECT_EQ(cl->outer.get(), &outside);
  EXPECT_EQ(copy.child(0)->transform().position(), Vec3(5, 0, 0));
}

TEST(Lifecycle, RemovalAtEndOfFrameAndRefsReadEmpty) {
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine engine;
  GameObject& parent = engine.scene().createObject("parent");
  GameObject& child = engine.scene().createObject("child", &parent);
  parent.addComponent<Probe>(j, "p");
  child.addComponent<Probe>(j, "c");
  engine.frame(0.1f);
  drain(j);
  Ref<GameObject> ref = parent;
  Ref<Probe> childProbe = child.getComponent<Probe>();
  const std::size_t liveBefore = Object::liveCount();
  engine.scene().remove(parent);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"p.update", "c.update", "p.lateUpdate", "c.lateUpdate", "p.disabled", "c.disabled",
                               "p.removed", "c.removed"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childProbe);
  EXPECT_EQ(engine.scene().find("parent"), nullptr);
  EXPECT_EQ(Object::liveCount(), liveBefore - 4);  // two objects and their components, freed
}

// Handles stay good while the table grows under them, and a slot's next tenant is not its
// last one: stale handles read empty.
TEST(Lifecycle, HandlesSurviveTableGrowthAndSlotReuse) {
  Engine engine;
  std::vector<GameObject*> made;
  std::vector<Ref<GameObject>> refs;
  for (int i = 0; i < 5000; ++i) {
    made.push_back(&engine.scene().createObject("o"));
    refs.emplace_back(made.back());
  }
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(refs[i].get(), made[i]) << i;
  for (int i = 0; i < 5000; i += 2) engine.scene().removeNow(*made[i]);
  std::vector<Ref<GameObject>> next;
  for (int i = 0; i < 2500; ++i) next.emplace_back(&engine.scene().createObject("n"));  // the freed slots
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(refs[i].get(), i % 2 ? made[i] : nullptr) << i;
  for (const auto& r : next) EXPECT_EQ(r->name(), "n");
  EXPECT_EQ(Object::resolve(Handle{}), nullptr);
  EXPECT_EQ(Object::resolve(Handle{0xffffffu, 1}), nullptr);  // past the table
}

TEST(Lifecycle, DelayedRemovalWaitsGameSecondsAndFreezesAtTimeScaleZero) {
  Engine engine;
  GameObject& o = engine.scene().createObject("o");
  Ref<GameObject> ref = o;
  engine.scene().remove(o, 1.0f);
  for (int i = 0; i < 4; ++i) engine.frame(0.2f);  // 0.8 s
  EXPECT_TRUE(ref);
  engine.time().timeScale = 0.f;
  for (int i = 0; i < 20; ++i) engine.frame(0.2f);  // real time passes, game time does not
  EXPECT_TRUE(ref);
  engine.time().timeScale = 1.f;
  engine.frame(0.1f);  // 0.9 s
  EXPECT_TRUE(ref);
  engine.frame(0.1f);  // 1.0 s
  EXPECT_FALSE(ref);
}

TEST(Lifecycle, ImmediateRemovalOfSelfDuringUpdateIsSafe) {
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine engine;
  GameObject& o = engine.scene().createObject("o");
  Actor& a = o.addComponent<Actor>(j, "a");
  Ref<Actor> ref = a;
  a.onUpdate = [&](Actor& self) {
    self.scene().removeNow(self.gameObject());
    self.note("after");  // memory stays valid until the end of the frame
  };
  engine.frame(0.1f);
  EXPECT_EQ(drain(j),
            (Journal{"a.created", "a.enabled", "a.started", "a.update", "a.disabled", "a.removed", "a.after"}));
  EXPECT_FALSE(ref);
  engine.frame(0.1f);
  EXPECT_TRUE(j.empty());
}

TEST(Lifecycle, RemovingAComponentLeavesItsObject) {
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine engine;
  GameObject& o = engine.scene().createObject("o");
  Probe& p = o.addComponent<Probe>(j, "p");
  engine.scene().remove(p);
  engine.frame(0.1f);
  EXPECT_EQ(drain(j),
            (Journal{"p.created", "p.enabled", "p.started", "p.update", "p.lateUpdate", "p.disabled", "p.removed"}));
  EXPECT_EQ(o.getComponent<Probe>(), nullptr);
  EXPECT_TRUE(o.alive());
}

TEST(Lifecycle, SceneLoadDisablesLeavingSceneBeforeEnteringSceneIsCreated) {
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine engine;
  HandSource source;
  source.builders.push_back([&](Scene& s) {
    s.createObject("a1").addComponent<Probe>(j, "old1");
    s.createObject("a2").addComponent<Probe>(j, "old2");
  });
  source.builders.push_back([&](Scene& s) { s.createObject("b").addComponent<Probe>(j, "new"); });
  engine.setSceneSource(&source);
  ASSERT_TRUE(engine.loadSceneNow(0));
  engine.frame(0.1f);
  drain(j);
  engine.loadScene(1);
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"old1.update", "old2.update", "old1.lateUpdate", "old2.lateUpdate", "old1.disabled",
                               "old2.disabled", "old1.removed", "old2.removed", "new.created", "new.enabled"}));
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_EQ(engine.sceneCount(), 2);
  engine.frame(0.1f);
  EXPECT_EQ(drain(j), (Journal{"new.started", "new.update", "new.lateUpdate"}));
}

TEST(Lifecycle, LoadOutsideTheBuildListIsIgnored) {
  Engine engine;
  HandSource source;
  source.builders.push_back([](Scene&) {});
  engine.setSceneSource(&source);
  ASSERT_TRUE(engine.loadSceneNow(0));
  DiagnosticCapture diags;
  engine.loadScene(5);
  engine.frame(0.1f);
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  ASSERT_EQ(diags.lines().size(), 1u);
}

TEST(Lifecycle, ABoundSceneLoaderLoadsAtTheEndOfTheFrame) {
  Engine engine;
  HandSource source;
  source.builders.push_back([](Scene& s) { s.createObject("start").addComponent<SceneLoader>(); });
  source.builders.push_back([](Scene&) {});
  engine.setSceneSource(&source);
  ASSERT_TRUE(engine.loadSceneNow(0));
  engine.scene().findFirst<SceneLoader>()->LoadScene(1);
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  engine.frame(0.1f);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
}

TEST(Lifecycle, LookupsAcrossTheScene) {
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine engine;
  Scene& s = engine.scene();
  GameObject& a = s.createObject("a");
  GameObject& b = s.createObject("b", &a);
  GameObject& c = s.createObject("c");
  b.setTag("enemy");
  c.setTag("enemy");
  Probe& pb = b.addComponent<Probe>(j, "b");
  Probe& pc = c.addComponent<Probe>(j, "c");
  EXPECT_EQ(s.findFirst<Probe>(), &pb);
  EXPECT_EQ(s.findAll<Probe>(), (std::vector<Probe*>{&pb, &pc}));
  EXPECT_EQ(a.getComponentInChildren<Probe>(), &pb);
  EXPECT_EQ(s.find("a/b"), &b);
  EXPECT_EQ(s.findAllWithTag("enemy"), (std::vector<GameObject*>{&b, &c}));
  a.setActive(false);
  EXPECT_EQ(s.findFirst<Probe>(), &pc);
  EXPECT_EQ(s.findFirst<Probe>(true), &pb);
  EXPECT_EQ(b.transform().siblingIndex(), 0u);
  EXPECT_EQ(c.transform().siblingIndex(), 1u);
  EXPECT_EQ(b.path(), "a/b");
}

// A type search finds the type and its subclasses only, the same on every later search (the
// answer is kept per component type), and also for a component added without a type.
TEST(Lifecycle, ComponentSearchByTypeFindsSubclassesOnly) {
  Journal j;
  Engine engine;
  GameObject& o = engine.scene().createObject("o");
  Probe& base = o.addComponent<Probe>(j, "base");
  Actor& derived = o.addComponent<Actor>(j, "derived");
  Component& untyped = o.addComponent(std::make_unique<Actor>(j, "untyped"));
  ASSERT_EQ(untyped.type(), nullptr);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(o.getComponent<Component>(), &base);
    EXPECT_EQ(o.getComponent<Probe>(), &base);
    EXPECT_EQ(o.getComponent<Actor>(), &derived);
    EXPECT_EQ(o.getComponents<Actor>(), (std::vector<Actor*>{&derived, static_cast<Actor*>(&untyped)}));
    EXPECT_EQ(o.getComponents<Probe>().size(), 3u);
    EXPECT_EQ(o.getComponent<Unrelated>(), nullptr);
  }
}

TEST(Lifecycle, TransformHierarchy) {
  Engine engine;
  Scene& s = engine.scene();
  GameObject& parent = s.createObject("parent");
  parent.transform().setLocalPosition(Vec3(10, 0, 0));
  parent.transform().setLocalEulerAngles(Vec3(0, 90, 0));
  GameObject& child = s.createObject("child", &parent);
  child.transform().setLocalPosition(Vec3(0, 0, 1));
  const Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 11, 1e-5);  // parent's forward (+Z) turned to +X
  EXPECT_NEAR(p.z, 0, 1e-5);
  const Vec3 f = child.transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  child.transform().setParent(nullptr, true);
  EXPECT_NEAR(child.transform().localPosition().x, 11, 1e-5);
  EXPECT_EQ(parent.transform().childCount(), 0u);
  EXPECT_FALSE(parent.transform().setParent(&parent.transform()));  // no cycles
}

// World matrices are cached and checked on read: a change anywhere above an object shows in
// its world position however the reads and writes interleave.
TEST(Lifecycle, CachedWorldPositionsFollowEveryChangeAbove) {
  Engine engine;
  Scene& s = engine.scene();
  GameObject& top = s.createObject("top");
  GameObject& mid = s.createObject("mid", &top);
  GameObject& leaf = s.createObject("leaf", &mid);
  GameObject& other = s.createObject("other");
  other.transform().setLocalPosition(Vec3(0, 100, 0));
  leaf.transform().setLocalPosition(Vec3(0, 0, 1));
  EXPECT_EQ(leaf.transform().position(), Vec3(0, 0, 1));
  top.transform().setLocalPosition(Vec3(5, 0, 0));  // two levels up, leaf read before
  EXPECT_EQ(leaf.transform().position(), Vec3(5, 0, 1));
  mid.transform().setLocalScale(Vec3(2));
  EXPECT_EQ(mid.transform().position(), Vec3(5, 0, 0));  // the middle read first, then the top moves
  top.transform().setLocalPosition(Vec3(7, 0, 0));
  EXPECT_EQ(leaf.transform().position(), Vec3(7, 0, 2));
  EXPECT_EQ(mid.transform().position(), Vec3(7, 0, 0));
  leaf.transform().setParent(&other.transform(), false);  // local values kept, new parent's world
  EXPECT_EQ(leaf.transform().position(), Vec3(0, 100, 1));
  top.transform().setLocalPosition(Vec3(-3, 0, 0));  // the old chain no longer matters
  EXPECT_EQ(leaf.transform().position(), Vec3(0, 100, 1));
  leaf.transform().setParent(&mid.transform(), true);  // world kept under a scaled parent
  EXPECT_EQ(leaf.transform().position(), Vec3(0, 100, 1));
  EXPECT_EQ(leaf.transform().localPosition(), Vec3(1.5f, 50, 0.5f));
}

// A local value set to what the transform holds leaves its matrix alone; anything that differs
// in a single bit (a zero's sign) is a change, and real changes reach the world values below.
TEST(Lifecycle, RewritingAHeldValueKeepsTheWorldValuesBelowRight) {
  Engine engine;
  Scene& s = engine.scene();
  GameObject& top = s.createObject("top");
  GameObject& leaf = s.createObject("leaf", &top);
  leaf.transform().setLocalPosition(Vec3(0, 0, 1));
  top.transform().setLocalPosition(Vec3(0, 2, 0));
  EXPECT_EQ(leaf.transform().position(), Vec3(0, 2, 1));
  top.transform().setLocalPosition(Vec3(0, 2, 0));  // the same again
  top.transform().setLocalScale(Vec3(1));
  top.transform().setLocalRotation(Quat(2, 0, 0, 0));  // the identity once normalised
  EXPECT_EQ(leaf.transform().position(), Vec3(0, 2, 1));
  leaf.transform().setLocalPosition(Vec3(-0.f, 0, 1));  // == the held value, not the same bits
  EXPECT_TRUE(std::signbit(leaf.transform().localPosition().x));
  top.transform().setLocalRotation(eulerDegrees(Vec3(0, 90, 0)));
  EXPECT_NEAR(leaf.transform().position().x, 1.f, 1e-6f);
  top.transform().setLocalScale(Vec3(3));
  EXPECT_NEAR(leaf.transform().position().x, 3.f, 1e-5f);
}

// A root reads its position without making its matrix: bit for bit what the matrix says,
// signed zeros and non-finite values included.
TEST(Lifecycle, RootPositionIsTheMatrixPositionBitForBit) {
  Engine engine;
  GameObject& o = engine.scene().createObject("o");
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-1e4f, 1e4f);
  std::vector<std::pair<Vec3, Quat>> poses = {
      {Vec3(-0.f, 0.f, -0.f), Quat(1, 0, 0, 0)},
      {Vec3(-0.f, -0.f, -0.f), Quat(0, 0, -1, 0)},
      {Vec3(1e-40f, -3e38f, 7), Quat(0.5f, -0.5f, 0.5f, -0.5f)},
      {Vec3(inf, 1, 2), Quat(1, 0, 0, 0)},
      {Vec3(1, nan, 2), Quat(1, 0, 0, 0)},
      {Vec3(1, 2, 3), Quat(nan, 0, 0, 1)},
  };
  for (int i = 0; i < 200; ++i)
    poses.push_back({Vec3(any(random), i % 3 ? any(random) : -0.f, any(random)),
                     Quat(any(random), any(random), any(random), any(random))});
  const auto bits = [](Vec3 v) {
    return std::array{bitCast<std::uint32_t>(v.x), bitCast<std::uint32_t>(v.y), bitCast<std::uint32_t>(v.z)};
  };
  for (const auto& [p, q] : poses) {
    o.transform().setLocalRotation(q);
    o.transform().setLocalPosition(p);
    const Vec3 read = o.transform().position();
    EXPECT_EQ(bits(read), bits(Vec3(o.transform().localToWorld()[3]))) << p.x << " " << p.y << " " << p.z;
  }
}

// So does a root's transformPoint: scales (negative, zero, tiny) and points included.
TEST(Lifecycle, RootPointIsTheMatrixPointBitForBit) {
  Engine engine;
  GameObject& o = engine.scene().createObject("o");
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::mt19937 random(11);
  std::uniform_real_distribution<float> any(-1e3f, 1e3f);
  struct Pose {
    Vec3 position, scale, point;
    Quat rotation;
  };
  std::vector<Pose> poses = {
      {Vec3(-0.f), Vec3(1), Vec3(0, 0.9f, 0), Quat(1, 0, 0, 0)},
      {Vec3(-0.f), Vec3(1), Vec3(-0.f), Quat(1, 0, 0, 0)},
      {Vec3(-0.f, 3, -0.f), Vec3(-1, 1, -0.f), Vec3(-0.f, 0, -0.f), Quat(0, 0, -1, 0)},
      {Vec3(0, -0.9f, 0), Vec3(1), Vec3(0, 0.9f, 0), Quat(1, 0, 0, 0)},  // cancels to a zero
      {Vec3(1e-40f, -3e38f, 7), Vec3(1e-30f, 3e30f, 2), Vec3(1e20f, -1e-20f, 5), Quat(0.5f, -0.5f, 0.5f, -0.5f)},
      {Vec3(3e38f, 1, 2), Vec3(3e38f), Vec3(3e38f, -3e38f, 1), Quat(0.6f, 0.8f, 0, 0)},  // overflows
      {Vec3(inf, 1, 2), Vec3(1), Vec3(1), Quat(1, 0, 0, 0)},
      {Vec3(1, 2, 3), Vec3(1, nan, 1), Vec3(1), Quat(1, 0, 0, 0)},
      {Vec3(1, 2, 3), Vec3(1), Vec3(0, inf, 0), Quat(1, 0, 0, 0)},
      {Vec3(1, 2, 3), Vec3(1), Vec3(1), Quat(nan, 0, 0, 1)},
      // an infinity meeting a zero (of the point, of a turned axis) or its own negative
      {Vec3(1, 2, 3), Vec3(inf, 1, 1), Vec3(0, 1, 1), Quat(1, 0, 0, 0)},
      {Vec3(1, 2, 3), Vec3(1, -inf, 1), Vec3(1, 2, 3), Quat(0.6f, 0, 0.8f, 0)},
      {Vec3(-0.f), Vec3(1), Vec3(-inf, 0, -0.f), Quat(0.5f, 0.5f, -0.5f, 0.5f)},
      {Vec3(-inf, 0, 0), Vec3(1), Vec3(inf, 0, 0), Quat(1, 0, 0, 0)},
      {Vec3(nan, 0, 0), Vec3(0), Vec3(0), Quat(1, 0, 0, 0)},
      {Vec3(0), Vec3(0), Vec3(nan), Quat(0, 0, 0, 1)},
      {Vec3(-3e38f, 0, 0), Vec3(3e38f), Vec3(3e38f, 0, 0), Quat(1, 0, 0, 0)},  // finite, overflowing
  };
  for (int i = 0; i < 300; ++i) {
    const auto axisOrAny = [&](int k) { return i % 5 == k ? (i % 2 ? -0.f : 0.f) : any(random); };
    poses.push_back({Vec3(any(random), axisOrAny(0), any(random)), Vec3(axisOrAny(1), any(random), any(random)),
                     Vec3(axisOrAny(2), any(random), axisOrAny(3)),
                     i % 4 ? Quat(any(random), any(random), any(random), any(random))
                           : Quat(any(random), axisOrAny(4), any(random), -0.f)});
  }
  const auto bits = [](Vec3 v) {
    return std::array{bitCast<std::uint32_t>(v.x), bitCast<std::uint32_t>(v.y), bitCast<std::uint32_t>(v.z)};
  };
  for (const Pose& p : poses) {
    o.transform().setLocalRotation(p.rotation);
    o.transform().setLocalPosition(p.position);
    o.transform().setLocalScale(p.scale);
    const Vec3 read = o.transform().transformPoint(p.point);
    EXPECT_EQ(bits(read), bits(Vec3(o.transform().localToWorld() * Vec4(p.point, 1.f))))
        << p.position.x << " " << p.position.y << " " << p.position.z << " / " << p.point.x << " " << p.point.y << " "
        << p.point.z;
  }
}

// Caches of a subtree's shape (the interface layout) trust the stamp: every change of shape
// must renew it on the object where it happened and on every ancestor, and nothing else may.
TEST(Lifecycle, HierarchyStampMovesOnEveryChangeOfShapeUpToTheRoot) {
  struct Case {
    const char* what;
    std::function<void(Scene&, GameObject& leaf, GameObject& other)> change;
    bool moves;
  } cases[] = {
      {"child made", [](Scene& s, GameObject& leaf, GameObject&) { s.createObject("new", &leaf); }, true},
      {"hidden", [](Scene&, GameObject& leaf, GameObject&) { leaf.setActive(false); }, true},
      {"moved away", [](Scene&, GameObject& leaf, GameObject& o) { leaf.transform().setParent(&o.transform()); }, true},
      {"removed now", [](Scene& s, GameObject& leaf, GameObject&) { s.removeNow(leaf); }, true},
      {"removed at the end of the frame",
       [](Scene& s, GameObject& leaf, GameObject&) {
         s.remove(leaf);
         s.engine().frame(0.1f);
       },
       true},
      {"component added", [](Scene&, GameObject& leaf, GameObject&) { leaf.addComponent<Probe>(); }, true},
      {"component stopped",
       [](Scene&, GameObject& leaf, GameObject&) { leaf.getComponent<Probe>()->setEnabled(false); }, true},
      {"component removed", [](Scene& s, GameObject& leaf, GameObject&) { s.removeNow(*leaf.getComponent<Probe>()); },
       true},
      {"moved and turned, renamed",
       [](Scene&, GameObject& leaf, GameObject&) {
         leaf.transform().setPosition({1, 2, 3});
         leaf.transform().setLocalScale({2, 2, 2});
         leaf.setName("other");
       },
       false},
      {"shown while shown", [](Scene&, GameObject& leaf, GameObject&) { leaf.setActive(true); }, false},
  };
  for (const Case& c : cases) {
    Engine engine;
    Scene& s = engine.scene();
    GameObject& root = s.createObject("root");
    GameObject& mid = s.createObject("mid", &root);
    GameObject& leaf = s.createObject("leaf", &mid);
    leaf.addComponent<Probe>();
    GameObject& other = s.createObject("other");
    engine.frame(0.1f);
    const std::uint64_t before[] = {root.hierarchyStamp(), mid.hierarchyStamp()};
    const std::uint64_t otherBefore = other.hierarchyStamp();
    c.change(s, leaf, other);
    EXPECT_EQ(root.hierarchyStamp() != before[0], c.moves) << c.what;
    EXPECT_EQ(mid.hierarchyStamp() != before[1], c.moves) << c.what;
    // Only the new parent of a moved object gains a child.
    const bool otherGains = std::string(c.what) == "moved away";
    EXPECT_EQ(other.hierarchyStamp() != otherBefore, otherGains) << c.what;
  }
}

}  // namespace
}  // namespace kl
