#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/battle/GameStatsController.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyStats.h"
#include "game/turrets/BombCs.h"
#include "game/turrets/BulletCs.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using game::test::GameWorld;
using Type = TurretAI::TurretAttackType;

constexpr int kEnemyLayer = 8;

struct Field {
  GameWorld w;
  GameStatsController* stats;
  std::unique_ptr<kl::Template> bullet, bomb;

  Field() {
    stats = &w.scene().createObject("ctrl").addComponent<GameStatsController>();
    bullet = w.makeTemplate("bullet", [](kl::GameObject& b) { b.addComponent<BulletCs>().speed = 20; });
    bomb = w.makeTemplate("bomb", [](kl::GameObject& b) { b.addComponent<BombCs>(); });
  }
  kl::GameObject& enemy(kl::Vec3 at, float health = 100) {
    kl::GameObject& e = w.scene().createObject("enemy");
    e.setActive(false);
    e.setTag("enemy");
    e.setLayer(kEnemyLayer);
    e.transform().setPosition(at);
    // One collider: it is also the box whose height sets the aim point.
    e.addComponent<kl::BoxCollider>().size = kl::Vec3(0.8f, 2.f, 0.8f);
    e.addComponent<EnemyStats>().BaseHealth = health;
    e.setActive(true);
    return e;
  }
  // `n` way-points, the i-th where `at(i)` puts it.
  template <class At>
  std::vector<kl::Ref<kl::GameObject>> wayPoints(int n, At at) {
    std::vector<kl::Ref<kl::GameObject>> path;
    for (int i = 0; i < n; ++i) {
      kl::GameObject& p = w.scene().createObject("wp");
      p.transform().setPosition(at(i));
      path.emplace_back(p);
    }
    return path;
  }
  // A turret root at `at` whose first child carries the TurretAI and its range sphere.
  TurretAI& turret(Type type, kl::Vec3 at, int muzzles = 1, kl::GameObject* parent = nullptr) {
    kl::GameObject& root = w.scene().createObject("turret", parent);
    root.setActive(false);
    root.transform().setPosition(at);
    kl::GameObject& head = w.scene().createObject("head", &root);
    head.addComponent<kl::SphereCollider>().isTrigger = true;
    TurretAI& ai = head.addComponent<TurretAI>();
    ai.turretType = type;
    ai.attackRange = {5, 6, 7};
    ai.timeBetweenAttacks = {1, 1, 1};
    ai.damage = {10, 10, 10};
    for (int i = 0; i < muzzles; ++i) {
      kl::GameObject& m = w.scene().createObject("muzzle", &head);
      m.transform().setLocalPosition(kl::Vec3(float(i) - 0.5f * float(muzzles - 1), 1, 0));
      ai.firePositions.emplace_back(m);
    }
    root.setActive(true);
    return ai;
  }
  void kill(kl::GameObject& e) { e.getComponent<EnemyStats>()->TakeDamage(1e6f, noBonusDamages()); }
};

// The ClosestToKeep rule's answer found the plain way: the first live enemy of the list with the
// least path left (ties to the earlier entry).
kl::GameObject* closestToKeepByAFreshSearch(const TurretAI& ai) {
  kl::GameObject* found = nullptr;
  float least = 0.f;
  for (const auto& r : ai.enemiesInRange)
    if (kl::GameObject* o = r.get(); o && o->getComponent<EnemyStats>()) {
      const float left = TurretAI::pathLeft(*o);
      if (!found || left < least) {
        found = o;
        least = left;
      }
    }
  return found;
}

TEST(TurretAI, TheFirstEnemyToEnterStaysTheTargetUntilItGoes) {
  Field f;
  TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0));
  kl::GameObject& a = f.enemy(kl::Vec3(0, 0, 20));
  kl::GameObject& b = f.enemy(kl::Vec3(0, 0, -20));
  f.w.frames(1);
  a.transform().setPosition(kl::Vec3(0, 0, 4));
  f.w.frames(1);
  b.transform().setPosition(kl::Vec3(0, 0, -4.5f));
  f.w.frames(1);
  EXPECT_EQ(ai.target.get(), &a);
  b.transform().setPosition(kl::Vec3(1, 0, 0));  // B comes much closer
  f.w.frames(1);
  EXPECT_EQ(ai.target.get(), &a);
  a.transform().setPosition(kl::Vec3(0, 0, 30));  // A leaves the range: B at once
  f.w.frames(1);
  EXPECT_EQ(ai.target.get(), &b);
  EXPECT_EQ(ai.enemiesInRange.size(), 1u);
  a.transform().setPosition(kl::Vec3(0, 0, 3));  // A comes back, behind B in the list
  f.w.frames(1);
  EXPECT_EQ(ai.target.get(), &b);
  f.kill(b);  // its removal event re-targets
  EXPECT_EQ(ai.target.get(), &a);
}

// A collider switched off and on inside the range enters again without having left: the enemy
// has two entries, a leave takes the first, and the target moves on in entry order.
TEST(TurretAI, AnEnemyThatEntersTwiceLosesOneEntryPerLeave) {
  Field f;
  TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0));
  kl::GameObject& a = f.enemy(kl::Vec3(0, 0, 3));
  kl::GameObject& b = f.enemy(kl::Vec3(0, 0, -3));
  f.w.frames(1);
  auto& collider = *a.getComponent<kl::BoxCollider>();
  collider.setEnabled(false);
  f.w.frames(1);
  collider.setEnabled(true);
  f.w.frames(1);
  auto live = [&] {
    std::vector<kl::GameObject*> out;
    for (const auto& r : ai.enemiesInRange)
      if (r) out.push_back(r.get());
    return out;
  };
  EXPECT_EQ(live(), (std::vector<kl::GameObject*>{&a, &b, &a}));
  EXPECT_EQ(ai.target.get(), &a);
  a.transform().setPosition(kl::Vec3(0, 0, 30));
  f.w.frames(1);
  EXPECT_EQ(live(), (std::vector<kl::GameObject*>{&b, &a}));
  EXPECT_EQ(ai.target.get(), &b);
  f.kill(b);
  EXPECT_EQ(ai.target.get(), &a);
  EXPECT_EQ(live(), (std::vector<kl::GameObject*>{&a}));
  f.w.frames(1);  // the turret's update closes the gaps
  EXPECT_EQ(ai.enemiesInRange.size(), 1u);
}

// However enemies enter (some again without leaving), leave, die or vanish, and however often
// the turret closes the gaps in between, its list reads as a plain list would: entries in the
// order they came, a leave taking the enemy's first entry, a death or a removal all of them.
TEST(TurretAI, TheRangeListKeepsEntryOrderThroughChurnAndClosedGaps) {
  Field f;
  TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0));
  std::mt19937 rng(5);
  auto newcomer = [&] { return &f.enemy(kl::Vec3(100, 0, float(rng() % 50))); };  // out of range
  std::vector<kl::GameObject*> crowd;
  for (int i = 0; i < 12; ++i) crowd.push_back(newcomer());
  std::vector<kl::GameObject*> plain;
  auto live = [&] {
    std::vector<kl::GameObject*> out;
    for (const auto& r : ai.enemiesInRange)
      if (r) out.push_back(r.get());
    return out;
  };
  int compactions = 0;
  for (int step = 0; step < 1500; ++step) {
    kl::GameObject*& e = crowd[rng() % crowd.size()];
    switch (rng() % 10) {
      case 0:
      case 1:
        ai.AddEnemyToList(*e);
        plain.push_back(e);
        break;
      case 2:
      case 3:
      case 4:
        ai.RemoveEnemyFromList(*e);
        if (auto it = std::find(plain.begin(), plain.end(), e); it != plain.end()) plain.erase(it);
        break;
      case 5:
      case 6:
        if (rng() % 4 == 0) {
          if (rng() % 2)
            f.kill(*e);  // the removal event takes every entry
          else
            f.w.scene().removeNow(*e);  // gone without the event: its entries read empty
          std::erase(plain, e);
          e = newcomer();
        }
        break;
      default: {
        const std::size_t before = ai.enemiesInRange.size();
        f.w.frames(1);
        if (ai.enemiesInRange.size() < before) ++compactions;
      }
    }
    ASSERT_EQ(live(), plain) << "step " << step;
  }
  EXPECT_GT(compactions, 15);
}

// An enemy going in and out of ranges leaves one listener per turret on its removal event, and
// its death takes every entry it has, even one it entered twice.
TEST(TurretAI, AnEnemyInAndOutOfRangesHasOneListenerPerTurret) {
  Field f;
  TurretAI& near = f.turret(Type::Basic, kl::Vec3(0));
  TurretAI& far = f.turret(Type::Basic, kl::Vec3(100, 0, 0));
  kl::GameObject& a = f.enemy(kl::Vec3(0, 0, 3));
  kl::GameObject& b = f.enemy(kl::Vec3(0, 0, -3));
  EnemyStats& stats = *a.getComponent<EnemyStats>();
  for (int i = 0; i < 4; ++i) {
    a.transform().setPosition(kl::Vec3(0, 0, 3));
    f.w.frames(1);
    a.transform().setPosition(kl::Vec3(100, 0, 3));
    f.w.frames(1);
  }
  EXPECT_EQ(stats.removeFromList.size(), 2u);
  a.transform().setPosition(kl::Vec3(0, 0, 3));
  f.w.frames(1);
  auto& collider = *a.getComponent<kl::BoxCollider>();
  collider.setEnabled(false);
  f.w.frames(1);
  collider.setEnabled(true);
  f.w.frames(1);  // two entries in the near range
  EXPECT_EQ(stats.removeFromList.size(), 2u);
  EXPECT_EQ(near.target.get(), &b);
  f.kill(a);
  for (const auto& r : near.enemiesInRange) EXPECT_NE(r.get(), &a);
  EXPECT_EQ(near.target.get(), &b);
  EXPECT_EQ(far.target.get(), nullptr);
}

// An enemy that left a range is still remembered for its listener, beside a stale place in the
// list; its death out of range, or a second leave, must not empty the entry now at that place.
TEST(TurretAI, AnEnemyThatLeftTouchesNoEntryWhenItLeavesAgainOrDies) {
  Field f;
  TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0));
  kl::GameObject& a = f.enemy(kl::Vec3(0, 0, 3));
  f.w.frames(1);
  a.transform().setPosition(kl::Vec3(0, 0, 30));
  f.w.frames(1);
  kl::GameObject& b = f.enemy(kl::Vec3(0, 0, -3));
  kl::GameObject& c = f.enemy(kl::Vec3(0, 0, -2));
  f.w.frames(2);  // the gap a left is closed: b sits where a was
  auto live = [&] {
    std::vector<kl::GameObject*> out;
    for (const auto& r : ai.enemiesInRange)
      if (r) out.push_back(r.get());
    return out;
  };
  ASSERT_EQ(live(), (std::vector<kl::GameObject*>{&b, &c}));
  ASSERT_EQ(ai.enemiesInRange.size(), 2u);
  ai.RemoveEnemyFromList(a);
  EXPECT_EQ(live(), (std::vector<kl::GameObject*>{&b, &c}));
  f.kill(a);
  EXPECT_EQ(live(), (std::vector<kl::GameObject*>{&b, &c}));
  EXPECT_EQ(ai.target.get(), &b);
  // Back in range, an enemy that left enters at the end with its one listener.
  kl::GameObject& d = f.enemy(kl::Vec3(0, 0, 30));
  f.w.frames(1);
  d.transform().setPosition(kl::Vec3(0, 0, 2));
  f.w.frames(1);
  d.transform().setPosition(kl::Vec3(0, 0, 30));
  f.w.frames(1);
  d.transform().setPosition(kl::Vec3(0, 0, 2));
  f.w.frames(1);
  EXPECT_EQ(live(), (std::vector<kl::GameObject*>{&b, &c, &d}));
  EXPECT_EQ(d.getComponent<EnemyStats>()->removeFromList.size(), 1u);
  f.kill(b);
  EXPECT_EQ(live(), (std::vector<kl::GameObject*>{&c, &d}));
  EXPECT_EQ(ai.target.get(), &c);
}

TEST(TurretAI, ClosestToKeepPicksTheBestOfTheListThroughChurnCompactionAndLostWalkers) {
  // The list remembers each entry's stats and walker; whatever entered, left, was compacted or
  // lost its walker, the choice after the target goes must be the one a fresh search makes:
  // least path left, the earlier entry on a tie, an enemy without a walker last. A small crowd
  // and one whose list the ranking takes in many pieces.
  for (const int crowdSize : {24, 300}) {
    SCOPED_TRACE(crowdSize);
    Field f;
    TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0));
    ai.targetPriority = TurretAI::TargetPriority::ClosestToKeep;
    const auto path = f.wayPoints(4, [](int i) { return kl::Vec3(200, 0, 10.f * float(i)); });
    // Far from the turret's sphere: only the calls below put them in its list.
    std::mt19937 rng(11);
    std::vector<kl::GameObject*> crowd;
    for (int i = 0; i < crowdSize; ++i) {
      kl::GameObject& e = f.enemy(kl::Vec3(100, 0, float(rng() % 8) * 5.f));  // equal spots make ties
      auto& walker = e.addComponent<EnemyAI>();
      walker.setEnabled(false);
      walker.wayPoints = path;
      walker.nextWaypoint = static_cast<int>(rng() % 4);
      crowd.push_back(&e);
    }
    auto best = [&] { return closestToKeepByAFreshSearch(ai); };
    int checks = 0;
    for (int step = 0; step < 400 + crowdSize * 4; ++step) {
      kl::GameObject& e = *crowd[rng() % crowd.size()];
      switch (rng() % 6) {
        case 0:
        case 1:
          ai.AddEnemyToList(e);
          break;
        case 2:
          ai.RemoveEnemyFromList(e);
          break;
        case 3:
          if (auto* walker = e.getComponent<EnemyAI>(); walker && rng() % 4 == 0) f.w.scene().remove(*walker);
          break;
        case 4:
          f.w.frames(1);  // closes the gaps, buries removed walkers
          break;
        default:
          if (kl::GameObject* t = ai.target.get()) {
            ai.RemoveEnemyFromList(*t);
            EXPECT_EQ(ai.target.get(), best()) << "step " << step;
            ++checks;
          }
      }
    }
    EXPECT_GT(checks, 30);
  }
}

TEST(TurretAI, ClosestToKeepRanksAfreshWhenEnemiesOrWayPointsMoveOrAWalkerTakesAnotherPath) {
  // A ranking remembers, per walker, its distance to its way-point while nothing has moved, and
  // knows a walker on the list it measured by the list alone. Whatever moves between two
  // rankings (an enemy, the object carrying some, a way-point), a walker given the other path
  // (as long as this one) or its next way-point, or a way-point removed, the choice must be the
  // one a fresh search makes, and so must a newcomer's weighing against the live target.
  Field f;
  TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0));
  ai.targetPriority = TurretAI::TargetPriority::ClosestToKeep;
  std::vector<kl::Ref<kl::GameObject>> paths[2];
  for (int k = 0; k < 2; ++k)
    paths[k] = f.wayPoints(4, [k](int i) { return kl::Vec3(k ? 180.f : 200.f, 0, 10.f * float(i) + 5.f * float(k)); });
  kl::GameObject& carrier = f.w.scene().createObject("carrier");

  std::mt19937 rng(3);
  std::vector<kl::GameObject*> crowd;
  for (int i = 0; i < 24; ++i) {
    // Close to both paths, so that where an enemy stands decides as much as its way-point;
    // equal spots make ties.
    kl::GameObject& e = f.enemy(kl::Vec3(190, 0, float(rng() % 8) * 5.f));
    if (i % 4 == 0) e.transform().setParent(&carrier.transform());
    auto& walker = e.addComponent<EnemyAI>();
    walker.setEnabled(false);
    walker.wayPoints = paths[i % 2];
    walker.nextWaypoint = 1 + static_cast<int>(rng() % 2);
    crowd.push_back(&e);
  }
  auto best = [&] { return closestToKeepByAFreshSearch(ai); };
  for (kl::GameObject* e : crowd) ai.AddEnemyToList(*e);
  bool wayPointRemoved = false;
  int checks = 0;
  int challenges = 0;
  for (int step = 0; step < 600; ++step) {
    kl::GameObject& e = *crowd[rng() % crowd.size()];
    switch (rng() % 9) {
      case 0: {
        // A newcomer takes over from a live target only when strictly nearer the end, each
        // walked fresh; many newcomers in a row share the legs measured for the first.
        kl::GameObject* before = ai.target.get();
        const bool takes = before && &e != before && TurretAI::pathLeft(e) < TurretAI::pathLeft(*before);
        ai.AddEnemyToList(e);
        if (before) {
          EXPECT_EQ(ai.target.get(), takes ? &e : before) << "step " << step;
          ++challenges;
        }
        break;
      }
      case 1:
        ai.RemoveEnemyFromList(e);
        break;
      case 2:
        e.transform().setPosition(kl::Vec3(190, 0, float(rng() % 8) * 5.f));
        break;
      case 3:
        carrier.transform().setPosition(kl::Vec3(0, 0, float(rng() % 3) * 5.f));
        break;
      case 4: {
        // Along its leg, by a whole step: the lengths stay whole numbers.
        kl::GameObject* p = paths[rng() % 2][1 + rng() % 2].get();
        if (p) p->transform().setPosition(p->transform().position() + kl::Vec3(0, 0, rng() % 2 ? 2.f : -2.f));
        break;
      }
      case 5:  // a walker given the other path, or the next way-point, without moving
        if (auto* walker = e.getComponent<EnemyAI>()) {
          if (rng() % 2)
            walker->wayPoints = paths[rng() % 2];
          else
            walker->nextWaypoint = 1 + static_cast<int>(rng() % 2);
        }
        break;
      case 6:
        if (!wayPointRemoved && step > 300) {
          f.w.scene().removeNow(*paths[1][2].get());
          wayPointRemoved = true;
        }
        break;
      default:
        if (kl::GameObject* t = ai.target.get()) {
          ai.RemoveEnemyFromList(*t);
          EXPECT_EQ(ai.target.get(), best()) << "step " << step;
          ++checks;
        } else {
          ai.SetTargetPriority(TurretAI::TargetPriority::ClosestToKeep);
          EXPECT_EQ(ai.target.get(), best()) << "step " << step;
        }
    }
  }
  EXPECT_TRUE(wayPointRemoved);
  EXPECT_GT(checks, 60);
  EXPECT_GT(challenges, 15);
}

// Choosing a rule again ranks the whole list and weighs the live target against it: an equal
// that entered before it does not take over, a strictly better one does.
TEST(TurretAI, ARankingKeepsTheLiveTargetAgainstAnEqualAndGivesWayToABetterOne) {
  using Rule = TurretAI::TargetPriority;
  for (const Rule rule : {Rule::Strongest, Rule::Weakest, Rule::ClosestToKeep})
    for (const bool better : {false, true}) {
      SCOPED_TRACE(testing::Message() << kTargetPriorityNames[static_cast<int>(rule)]
                                      << (better ? " better" : " equal"));
      Field f;
      TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0));
      ai.targetPriority = rule;
      const auto path = f.wayPoints(3, [](int i) { return kl::Vec3(200, 0, 10.f * float(i)); });
      // Far from the turret's sphere: only the calls below put them in its list.
      auto walker = [&](kl::Vec3 at, float health) -> kl::GameObject& {
        kl::GameObject& e = f.enemy(at);
        e.getComponent<EnemyStats>()->health = health;
        auto& w = e.addComponent<EnemyAI>();
        w.setEnabled(false);
        w.wayPoints = path;
        w.nextWaypoint = 1;
        return e;
      };
      kl::GameObject& a = walker(kl::Vec3(100, 0, 0), 100);
      // b, entering second, outranks a by the rule and takes over.
      const float strongerOrWeaker = rule == Rule::Weakest ? 50.f : 150.f;
      kl::GameObject& b = walker(kl::Vec3(100, 0, 5), rule == Rule::ClosestToKeep ? 100.f : strongerOrWeaker);
      ai.AddEnemyToList(a);
      ai.AddEnemyToList(b);
      ASSERT_EQ(ai.target.get(), &b);
      // Now a ties with b, or beats it.
      if (rule == Rule::ClosestToKeep)
        a.transform().setPosition(kl::Vec3(100, 0, better ? 8.f : 5.f));
      else
        a.getComponent<EnemyStats>()->health = better ? (rule == Rule::Weakest ? 10.f : 300.f) : strongerOrWeaker;
      ai.SetTargetPriority(rule);
      EXPECT_EQ(ai.target.get(), better ? &a : &b);
    }
}

TEST(TurretAI, ClosestToKeepWeighsANewcomerOnTheWayPointsAsTheyStandWhenItEnters) {
  // The live target A walks from the start to way-point 1; a first newcomer, far behind, is
  // weighed (and loses) before a way-point changes, the second after: it must be weighed on the
  // path as it is then. Way-points 1 to 3 lie 20 apart along z, way-point 2 out to the side.
  struct Case {
    const char* what;
    float sideOf2;     // x of way-point 2
    bool removeTwo;    // otherwise way-point 1 moves 10 on
    int newcomerNext;  // the second newcomer's way-point; it stands at (0, 0, newcomerZ)
    float newcomerZ;
    bool newcomerTakes;  // A's path afterwards against the newcomer's
  };
  const Case cases[] = {
      // A: 30 + 10 + 20 = 60 (the legs measured before: 20 + 20); the newcomer 45 + 20 = 65.
      {"way-point 1 moves on", 0.f, false, 2, -5.f, false},
      // A: 20 + 40 = 60 (through way-point 2 it was 20 + 36.06 + 36.06); the newcomer 58.
      {"way-point 2 is removed", 30.f, true, 3, 2.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0));
    ai.targetPriority = TurretAI::TargetPriority::ClosestToKeep;
    const auto path = f.wayPoints(4, [&c](int i) { return kl::Vec3(i == 2 ? c.sideOf2 : 0.f, 0, 20.f * float(i)); });
    auto walker = [&](kl::Vec3 at, int next) -> kl::GameObject& {
      kl::GameObject& e = f.enemy(at);
      auto& w = e.addComponent<EnemyAI>();
      w.setEnabled(false);
      w.wayPoints = path;
      w.nextWaypoint = next;
      return e;
    };
    kl::GameObject& a = walker(kl::Vec3(0), 1);
    kl::GameObject& behind = walker(kl::Vec3(0, 0, -100), 1);
    kl::GameObject& newcomer = walker(kl::Vec3(0, 0, c.newcomerZ), c.newcomerNext);
    ai.AddEnemyToList(a);
    ASSERT_EQ(ai.target.get(), &a);
    ai.AddEnemyToList(behind);
    ASSERT_EQ(ai.target.get(), &a);
    if (c.removeTwo)
      f.w.scene().removeNow(*path[2].get());
    else
      path[1]->transform().setPosition(kl::Vec3(0, 0, 30));
    ASSERT_EQ(TurretAI::pathLeft(newcomer) < TurretAI::pathLeft(a), c.newcomerTakes);
    ai.AddEnemyToList(newcomer);
    EXPECT_EQ(ai.target.get(), c.newcomerTakes ? &newcomer : &a);
  }
}

TEST(TurretAI, FacingTestInTheFirstFrameWithATargetAndTheShotInTheSecond) {
  Field f;
  TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0));  // no bullet: damages directly
  kl::GameObject& e = f.enemy(kl::Vec3(0, 0, 3));     // straight ahead (+Z): within `angle`
  EnemyStats& s = *e.getComponent<EnemyStats>();
  f.w.frames(1);
  EXPECT_EQ(ai.target.get(), &e);
  EXPECT_TRUE(ai.isTurretFacingEnemy);
  EXPECT_EQ(s.health, 100);
  f.w.frames(1);
  EXPECT_EQ(s.health, 90);
  f.w.frames(10);  // the interval is 1 s: no second shot yet
  EXPECT_EQ(s.health, 90);
  f.w.seconds(1);
  EXPECT_EQ(s.health, 80);
}

TEST(TurretAI, MuzzlesFireTogetherSplittingTheDamageOrTakeTurns) {
  for (bool together : {true, false}) {
    Field f;
    TurretAI& ai = f.turret(Type::Basic, kl::Vec3(0), 2);
    ai.bulletOrBombPrefab = f.bullet.get();
    ai.allAtOnce = together;
    ai.timeSinceLastAttack = -1e9f;  // only the calls below fire
    kl::GameObject& e = f.enemy(kl::Vec3(0, 0, 4));
    f.w.frames(2);
    ai.target = e;
    std::vector<std::pair<float, float>> shots;  // (damage, x of the muzzle)
    for (int volley = 0; volley < 4; ++volley) {
      for (BulletCs* b : f.w.scene().findAll<BulletCs>()) f.w.scene().removeNow(b->gameObject());
      ai.Attack();
      for (BulletCs* b : f.w.scene().findAll<BulletCs>()) shots.emplace_back(b->damage, b->transform().position().x);
    }
    if (together) {
      ASSERT_EQ(shots.size(), 8u);
      for (auto& [d, x] : shots) EXPECT_FLOAT_EQ(d, 5.f);
    } else {
      ASSERT_EQ(shots.size(), 4u);
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(shots[i].first, 10.f);
        EXPECT_FLOAT_EQ(shots[i].second, i % 2 == 0 ? -0.5f : 0.5f);  // muzzles 0, 1, 0, 1
      }
    }
  }
}

TEST(TurretAI, BombersGiveEveryBombTheFullDamage) {
  Field f;
  TurretAI& ai = f.turret(Type::Bomber, kl::Vec3(0), 2);
  ai.bulletOrBombPrefab = f.bomb.get();
  ai.timeSinceLastAttack = -1e9f;  // only the call below fires
  kl::GameObject& e = f.enemy(kl::Vec3(0, 0, 4));
  f.w.frames(2);
  ai.target = e;
  ai.Attack();
  const auto bombs = f.w.scene().findAll<BombCs>();
  ASSERT_EQ(bombs.size(), 2u);
  for (BombCs* b : bombs) {
    EXPECT_FLOAT_EQ(b->damage, 10.f);
    EXPECT_EQ(b->targetPos, kl::Vec3(0, 0.5f, 4));
  }
}

TEST(Bomb, LandsAtHalfAUnitOnTimeAndHitsEveryEnemyInItsRadius) {
  Field f;
  kl::GameObject& near1 = f.enemy(kl::Vec3(3, 0.5f, 0));
  kl::GameObject& near2 = f.enemy(kl::Vec3(4, 0.5f, 1));
  kl::GameObject& far = f.enemy(kl::Vec3(9, 0.5f, 0));
  kl::GameObject& b = f.w.scene().instantiate(*f.bomb, kl::Vec3(0, 2, 0), kl::Quat(1, 0, 0, 0));
  BombCs& bomb = *b.getComponent<BombCs>();
  bomb.journeyTime = 2;
  bomb.SetTarget(kl::Vec3(3, 3, 0), 25, nullptr);  // aimed at a target standing at height 3
  EXPECT_EQ(bomb.targetPos.y, 0.5f);
  kl::Ref<kl::GameObject> ref = b;
  f.w.seconds(1.f);
  ASSERT_TRUE(ref);
  EXPECT_GT(b.transform().position().y, 1.5f);  // above the straight line on the way
  f.w.seconds(1.02f);
  EXPECT_FALSE(ref);
  EXPECT_FLOAT_EQ(near1.getComponent<EnemyStats>()->health, 75);
  EXPECT_FLOAT_EQ(near2.getComponent<EnemyStats>()->health, 75);
  EXPECT_FLOAT_EQ(far.getComponent<EnemyStats>()->health, 100);
}

TEST(Bullet, HitsOnArrivalOrVanishesWhenItsTargetDies) {
  for (bool killed : {false, true}) {
    Field f;
    kl::GameObject& e = f.enemy(kl::Vec3(0, 0, 4));
    kl::GameObject& b = f.w.scene().instantiate(*f.bullet, kl::Vec3(0), kl::Quat(1, 0, 0, 0));
    b.getComponent<BulletCs>()->SetTarget(&e, 0, nullptr);  // 0 keeps the template's damage (10)
    kl::Ref<kl::GameObject> ref = b;
    kl::LogCapture log;
    f.w.frames(2);
    if (killed) f.w.scene().removeNow(e);
    f.w.frames(30);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log.contains("dealt damage: 10"), !killed);
    if (!killed) {
      EXPECT_FLOAT_EQ(e.getComponent<EnemyStats>()->health, 90);
    }
  }
}

TEST(TurretAI, ALaserLosesItsBeamInTheFrameItsTargetDies) {
  Field f;
  TurretAI& ai = f.turret(Type::LaserBeam, kl::Vec3(0));
  kl::GameObject& beam = f.w.scene().createObject("beam", &ai.gameObject());
  ai.laserLine = beam.addComponent<kl::LineRenderer>();
  kl::GameObject& sparkle = f.w.scene().createObject("sparkle");
  ai.sparkleFx = sparkle;
  kl::GameObject& e = f.enemy(kl::Vec3(0, 0, 3));
  f.w.frames(3);
  EXPECT_TRUE(beam.activeSelf());
  EXPECT_TRUE(sparkle.activeSelf());
  EXPECT_EQ(ai.laserLine->position(1), TurretAI::aimPoint(e));
  f.kill(e);
  f.w.frames(1);
  EXPECT_FALSE(beam.activeSelf());
  EXPECT_FALSE(sparkle.activeSelf());
}

TEST(TurretAI, AnimationSpeedFollowsTheIntervalOfEachLevelAndLevelsStopAtTwo) {
  Field f;
  kl::GameObject& root = f.w.scene().createObject("turret");
  root.setActive(false);
  kl::GameObject& head = f.w.scene().createObject("head", &root);
  head.addComponent<kl::SphereCollider>().isTrigger = true;
  kl::Animator& anim = f.w.scene().createObject("body", &head).addComponent<kl::Animator>();
  TurretAI& ai = head.addComponent<TurretAI>();
  ai.attackRange = {3, 4, 5};
  ai.timeBetweenAttacks = {2.0f, 0.5f, 0.25f};
  root.setActive(true);
  EXPECT_EQ(ai.anim.get(), &anim);  // the animator of a descendant, found at creation
  EXPECT_FLOAT_EQ(anim.speed, 1);   // 2 s: never slowed below 1
  struct Step {
    int level;  // -1: LevelUp, else SetLevel
    int expectLevel;
    float speed, radius;
  } steps[] = {{-1, 1, 2, 4}, {-1, 2, 4, 5}, {-1, 2, 4, 5}, {0, 0, 1, 3}, {2, 2, 4, 5}};
  for (const Step& s : steps) {
    anim.speed = 0;  // a level change re-applies it even when the level stays
    if (s.level < 0)
      ai.LevelUp();
    else
      ai.SetLevel(s.level);
    EXPECT_EQ(ai.turretLevel, s.expectLevel);
    EXPECT_FLOAT_EQ(anim.speed, s.speed) << "level " << s.expectLevel;
    EXPECT_FLOAT_EQ(head.getComponent<kl::SphereCollider>()->radius, s.radius);
  }
}

// The shots a turret fires in 60 s of game time do not depend on the frame rate or the game
// speed: the attack timer carries what it ran past the interval, and a frame longer than the
// interval fires more than once. Kinds with the intervals of the catalogue's turrets, and one
// faster than any frame.
TEST(TurretAI, ShotsInAMinuteAreAMinuteOverTheIntervalAtAnyFrameRateAndSpeed) {
  struct Kind {
    const char* name;
    Type type;
    int muzzles;
    bool projectiles;
    std::vector<float> intervals;
  } kinds[] = {
      {"gun", Type::Basic, 1, false, {0.75f, 0.65f, 0.55f}},      {"twin", Type::Basic, 2, true, {0.4f, 0.34f, 0.28f}},
      {"laser", Type::LaserBeam, 1, false, {0.25f, 0.22f, 0.2f}}, {"mortar", Type::Bomber, 1, true, {2.2f, 2.0f, 1.7f}},
      {"rapid", Type::Basic, 1, false, {0.1f, 0.07f, 0.03f}},
  };
  for (const Kind& k : kinds)
    for (int level = 0; level < 3; ++level)
      for (float frameTime : {1.f / 20, 1.f / 30, 1.f / 60, 1.f / 144})
        for (float speed : {1.f, 3.f}) {
          SCOPED_TRACE(std::string(k.name) + " level " + std::to_string(level) + " at 1/" +
                       std::to_string(int(std::lround(1 / frameTime))) + " s x" + std::to_string(int(speed)));
          Field f;
          TurretAI& ai = f.turret(k.type, kl::Vec3(0), k.muzzles);
          ai.allAtOnce = false;
          if (k.projectiles) ai.bulletOrBombPrefab = k.type == Type::Bomber ? f.bomb.get() : f.bullet.get();
          ai.timeBetweenAttacks = k.intervals;
          ai.SetLevel(level);
          // Straight ahead and never killed: the turret faces it at once and fires all minute.
          EnemyStats& target = *f.enemy(kl::Vec3(0, 0, 3), 1e6f).getComponent<EnemyStats>();
          f.w.engine.time().timeScale = speed;
          // Every shot carries the level's damage, 10; bullets and bombs still on the way count.
          auto shots = [&] {
            float inFlight = 0;
            for (BulletCs* b : f.w.scene().findAll<BulletCs>()) inFlight += b->damage;
            for (BombCs* b : f.w.scene().findAll<BombCs>()) inFlight += b->damage;
            return (1e6f - target.health + inFlight) / 10.f;
          };
          // The minute starts after the frame of the first shot (the turret aims in its first frame).
          for (int i = 0; i < 10 && shots() == 0; ++i) f.w.frames(1, frameTime);
          ASSERT_GT(shots(), 0);
          const float before = shots();
          f.w.frames(static_cast<int>(std::lround(60.f / (frameTime * speed))), frameTime);
          const float interval = k.intervals[static_cast<std::size_t>(level)];
          EXPECT_NEAR(shots() - before, 60.f / interval, 1.f);
        }
}

// A build spot laid out as the game expects, with a turret template built on it.
struct Spot {
  Field f;
  kl::GameObject* spot;
  TurretBase* base;
  std::unique_ptr<kl::Template> turret;

  explicit Spot(int price) {
    kl::Scene& s = f.w.scene();
    spot = &s.createObject("spot");
    spot->setActive(false);
    base = &spot->addComponent<TurretBase>();
    kl::GameObject& menu = s.createObject("menu", spot);
    kl::GameObject& actions = s.createObject("actions", &menu);
    for (const char* name : {"levelUp", "sell"}) {
      kl::GameObject& b = s.createObject(name, &actions);
      b.addComponent<kl::Button>();
      s.createObject("a", &b);
      s.createObject("b", &b);
      s.createObject("label", &s.createObject("price", &b)).addComponent<kl::Label>();
    }
    kl::GameObject& level = s.createObject("level", &actions);
    s.createObject("caption", &level);
    s.createObject("value", &level).addComponent<kl::Label>();
    s.createObject("ring", &menu);
    spot->setActive(true);
    turret = f.w.makeTemplate("turret", [&](kl::GameObject& root) {
      kl::GameObject& head = f.w.prototypes.createObject("head", &root);
      head.addComponent<kl::SphereCollider>().isTrigger = true;
      TurretAI& ai = head.addComponent<TurretAI>();
      ai.price = price;
    });
  }
  void build() { f.w.scene().instantiate(*turret, spot); }
  std::string text(std::initializer_list<std::size_t> path) {
    kl::GameObject* o = spot;
    for (std::size_t i : path) o = o->child(i);
    return o->getComponent<kl::Label>()->text;
  }
  std::string cost() { return text({0, 0, 0, 2, 0}); }
  std::string refund() { return text({0, 0, 1, 2, 0}); }
  std::string level() { return text({0, 0, 2, 1}); }
};

TEST(TurretBase, CostAndRefundTexts) {
  struct Case {
    int price;
    const char* cost;
    const char* refund;
  } cases[] = {{100, "-75", "+50"}, {50, "-37.5", "+25"}, {75, "-56.25", "+37"}};
  for (const Case& c : cases) {
    Spot s(c.price);
    s.build();
    s.f.w.frames(1);
    EXPECT_EQ(s.cost(), c.cost);
    EXPECT_EQ(s.refund(), c.refund);
    EXPECT_EQ(s.level(), "1");
  }
}

TEST(TurretBase, LevelUpsStopAtTheTopAndSalesRefund) {
  Spot s(50);
  s.build();
  s.f.w.frames(1);
  s.f.stats->currentCoin = 100;
  std::vector<std::string> levels;
  for (int i = 0; i < 3; ++i) {
    s.base->EnableTBCanvas(true);
    s.base->CurrentTurretLevelUp();
    levels.push_back(s.level());
    EXPECT_FALSE(s.spot->child(0)->activeSelf());  // the menu closes after every press
  }
  EXPECT_EQ(levels, (std::vector<std::string>{"2", "3", "3"}));
  EXPECT_EQ(s.f.stats->currentCoin, 100 - 37 - 37);  // the third press took nothing
  s.base->DestroyCurrentTurret();
  EXPECT_EQ(s.f.stats->currentCoin, 26 + 25);
  EXPECT_FALSE(s.base->CurrentTurret);
  s.f.w.frames(1);
  EXPECT_EQ(s.spot->transform().childCount(), 1u);
  s.build();  // the spot takes a new turret, which registers itself
  EXPECT_TRUE(s.base->CurrentTurret);
}

TEST(TurretBase, AnUnaffordableLevelUpChangesNothingButClosesTheMenu) {
  Spot s(100);
  s.build();
  s.f.w.frames(1);
  s.f.stats->currentCoin = 74;
  s.base->EnableTBCanvas(true);
  s.base->CurrentTurretLevelUp();
  EXPECT_EQ(s.level(), "1");
  EXPECT_EQ(s.f.stats->currentCoin, 74);
  EXPECT_FALSE(s.spot->child(0)->activeSelf());
}

}  // namespace
