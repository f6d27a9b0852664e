#include "engine/core/Log.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Rect.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/WayPointMap.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/HealthBar.h"
#include "game/enemies/HitFlash.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

namespace {

using game::test::GameWorld;

// An enemy as the templates build one: stats, a collider, a health bar with its fill.
kl::GameObject& makeEnemy(kl::Scene& s, float baseHealth = 50, int level = 0) {
  kl::GameObject& e = s.createObject("enemy");
  e.setActive(false);
  EnemyStats& stats = e.addComponent<EnemyStats>();
  stats.BaseHealth = baseHealth;
  stats.level = level;
  e.addComponent<kl::SphereCollider>();
  kl::GameObject& bar = s.createObject("bar", &e);
  kl::GameObject& fill = s.createObject("fill", &bar);
  bar.addComponent<HealthBar>().foreGround = fill.addComponent<kl::Rect>();
  e.setActive(true);
  return e;
}

TEST(EnemyStats, LevelScaling) {
  struct Case {
    int level;
    float health, damage;
    int prize;
  } cases[] = {{0, 50, 10, 40}, {1, 75, 13.333333f, 53}, {2, 100, 16.666666f, 66}, {3, 125, 20, 79}};
  GameWorld w;
  for (const Case& c : cases) {
    EnemyStats& s = *makeEnemy(w.scene()).getComponent<EnemyStats>();
    s.SetLevelAndStats(c.level);
    EXPECT_FLOAT_EQ(s.health, c.health) << c.level;
    EXPECT_FLOAT_EQ(s.damage, c.damage) << c.level;
    EXPECT_EQ(s.prize, c.prize) << c.level;
    EXPECT_FLOAT_EQ(s.GetMaxHealth(), c.health);
  }
}

TEST(EnemyStats, BonusPercentagesOfTheHitsKind) {
  struct Case {
    BonusDamages table;
    float healthAfter;  // from 50, a hit of 10 against a walking enemy
  } cases[] = {
      {{{EnemyType::walking, 50}}, 35},
      {{{EnemyType::riding, 50}}, 40},  // a kind missing from the table
      {{}, 40},
      {{{EnemyType::walking, -100}}, 50},  // cancels the hit
      {{{EnemyType::walking, -150}}, 55},  // negative damage heals past the maximum
  };
  GameWorld w;
  for (const Case& c : cases) {
    EnemyStats& s = *makeEnemy(w.scene()).getComponent<EnemyStats>();
    s.TakeDamage(10, c.table);
    EXPECT_FLOAT_EQ(s.health, c.healthAfter);
  }
}

TEST(EnemyStats, HealthBarFollowsHealthAndHidesAtZero) {
  GameWorld w;
  kl::GameObject& e = makeEnemy(w.scene());
  EnemyStats& s = *e.getComponent<EnemyStats>();
  w.frames(1);
  kl::GameObject* bar = e.child(0);
  s.TakeDamage(20, noBonusDamages());
  EXPECT_FLOAT_EQ(bar->child(0)->transform().localScale().x, 0.6f);
  s.health = 1;
  s.TakeDamage(5, noBonusDamages());
  EXPECT_FALSE(bar->activeSelf());
  s.HealUp(10);
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_FLOAT_EQ(s.health, 10);
}

TEST(EnemyStats, HealUp) {
  struct Case {
    float health, hp, expected;
  } cases[] = {{20, 0, 50}, {20, -3, 50}, {45, 10, 50}, {20, 10, 30}};
  GameWorld w;
  for (const Case& c : cases) {
    EnemyStats& s = *makeEnemy(w.scene()).getComponent<EnemyStats>();
    s.health = c.health;
    s.HealUp(c.hp);
    EXPECT_FLOAT_EQ(s.health, c.expected);
  }
}

TEST(EnemyStats, TwoLethalHitsInOneFrameStartOneDeathAndPayOnce) {
  GameWorld w;
  kl::GameObject& ctrl = w.scene().createObject("ctrl");
  GameStatsController& stats = ctrl.addComponent<GameStatsController>();
  kl::GameObject& e = makeEnemy(w.scene());
  int removals = 0;
  EnemyStats& s = *e.getComponent<EnemyStats>();
  s.removeFromList.push_back([&](kl::GameObject&) { ++removals; });
  w.frames(1);
  kl::LogCapture log;
  s.TakeDamage(100, noBonusDamages());
  s.TakeDamage(100, noBonusDamages());
  EXPECT_EQ(removals, 1);
  EXPECT_EQ(stats.currentCoin, 200 + 40);
  EXPECT_FALSE(e.getComponent<kl::SphereCollider>()->isEnabled());
  kl::Ref<kl::GameObject> ref = e;
  w.frames(5);      // 0.1 s of real time: the win check and the death sound
  w.seconds(1.0f);  // deathTimer 0.9 s of game time later the enemy is gone
  EXPECT_FALSE(ref);
}

TEST(EnemyStats, ReachingTheEndHurtsThePlayerAndPaysNothing) {
  GameWorld w;
  GameStatsController& stats = w.scene().createObject("ctrl").addComponent<GameStatsController>();
  EnemyStats& s = *makeEnemy(w.scene(), 50, 3).getComponent<EnemyStats>();
  s.SetLevelAndStats(3);
  w.frames(1);
  kl::LogCapture log;
  s.ReachedToEnd();
  EXPECT_TRUE(log.contains("girdi"));
  EXPECT_FLOAT_EQ(stats.currentHealth, 80);
  EXPECT_EQ(stats.currentCoin, 200);  // the +0 pop-up
  // Hits still land during the death sequence; a second death pays the prize, now 0.
  s.TakeDamage(1000, noBonusDamages());
  EXPECT_EQ(stats.currentCoin, 200);
}

TEST(EnemyStats, InTheMenuALethalHitRestoresBaseHealth) {
  GameWorld w(0);
  EnemyStats& s = *makeEnemy(w.scene(), 50, 1).getComponent<EnemyStats>();
  s.SetLevelAndStats(1);
  w.frames(1);
  s.TakeDamage(500, noBonusDamages());
  EXPECT_FLOAT_EQ(s.health, 50);  // BaseHealth, not the maximum of 75
  EXPECT_FALSE(s.hasRewarded);
}

// Every drop of health flashes the body, however long the enemy went unhurt before, and however
// the drop came (a hit, a lower level); healing does not; a hit during a flash starts it again.
// A second flash on the same stats (another body) flashes too.
TEST(HitFlash, EveryDropOfHealthFlashesAndFades) {
  GameWorld w;
  kl::GameObject& e = makeEnemy(w.scene());
  EnemyStats& s = *e.getComponent<EnemyStats>();
  kl::GameObject& body = w.scene().createObject("body", &e);
  kl::MeshRenderer& mesh = body.addComponent<kl::MeshRenderer>();
  HitFlash& flash = e.addComponent<HitFlash>();
  flash.body = body;
  flash.seconds = 0.1f;
  flash.strength = 0.8f;
  kl::GameObject& other = w.scene().createObject("other", &e);
  kl::MeshRenderer& otherMesh = other.addComponent<kl::MeshRenderer>();
  e.addComponent<HitFlash>().body = other;
  s.SetLevelAndStats(2);
  w.frames(20);
  EXPECT_EQ(mesh.flash, 0.f);
  s.TakeDamage(10, noBonusDamages());
  w.frames(1);
  EXPECT_FLOAT_EQ(mesh.flash, 0.8f * 0.08f / 0.1f);
  EXPECT_GT(otherMesh.flash, 0.f);
  w.frames(1);
  EXPECT_FLOAT_EQ(mesh.flash, 0.8f * 0.06f / 0.1f);
  s.TakeDamage(10, noBonusDamages());  // again, mid-fade
  w.frames(1);
  EXPECT_FLOAT_EQ(mesh.flash, 0.8f * 0.08f / 0.1f);
  w.frames(10);
  EXPECT_EQ(mesh.flash, 0.f);
  s.HealUp(5);
  w.frames(1);
  EXPECT_EQ(mesh.flash, 0.f);
  w.frames(100);
  s.SetLevelAndStats(0);
  w.frames(1);
  EXPECT_FLOAT_EQ(mesh.flash, 0.8f * 0.08f / 0.1f);
}

struct Path {
  GameWorld w;
  kl::GameObject* enemy;
  EnemyAI* ai;
  explicit Path(std::vector<kl::Vec3> points) {
    kl::GameObject& map = w.scene().createObject("path");
    map.setActive(false);
    for (std::size_t i = 0; i < points.size(); ++i) {
      kl::GameObject& p = w.scene().createObject("wp", &map);
      p.transform().setLocalPosition(points[i]);
    }
    map.addComponent<WayPointMap>();
    map.setActive(true);
    w.scene().createObject("ctrl").addComponent<GameStatsController>();
    enemy = &makeEnemy(w.scene());
    enemy->transform().setPosition(points[0]);
    ai = &enemy->addComponent<EnemyAI>();
  }
};

TEST(EnemyAI, WalksThePathAtItsHeightAndEndsOnce) {
  Path p({{0, 0, 0}, {0, 5, 2}, {3, -2, 2}});
  p.enemy->transform().setPosition(kl::Vec3(0, 1, 0));  // spawned 1 above the spawn point
  kl::LogCapture log;
  p.w.frames(1, 0.1f);
  EXPECT_EQ(p.ai->nextWaypoint, 1);
  // 1 unit per second: way-point 1 counts as reached 0.2 short of it, at 1.8 s.
  p.w.frames(16, 0.1f);
  EXPECT_EQ(p.ai->nextWaypoint, 1);
  p.w.frames(1, 0.1f);
  EXPECT_EQ(p.ai->nextWaypoint, 2);
  EXPECT_FLOAT_EQ(p.enemy->transform().position().y, 1.f);
  kl::Ref<kl::GameObject> enemy = *p.enemy;
  int frames = 0;
  while (!log.contains("girdi") && frames++ < 100) p.w.frames(1, 0.1f);
  ASSERT_TRUE(enemy);
  EXPECT_EQ(enemy->getComponent<EnemyAI>(), nullptr);  // removed by the death sequence at once
  p.w.frames(40, 0.1f);
  int ends = 0;
  for (const auto& l : log.lines()) ends += l == "girdi";
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(enemy);  // and the enemy itself a second later
}

TEST(EnemyAI, TurnsByAFractionOfTheRemainingAngleAndFreezesAtTimeScaleZero) {
  Path p({{0, 0, 0}, {10, 0, 0}});
  p.w.frames(1, 0.016f);  // started() picks way-point 1; the first update turns
  // After one more frame of 0.016 s with rotateSpeed 2: 3.2 % of the remaining turn.
  const kl::Quat before = p.enemy->transform().rotation();
  p.w.frames(1, 0.016f);
  const float turned = kl::angleDegrees(before * kl::Vec3(0, 0, 1), p.enemy->transform().forward());
  const float remaining = kl::angleDegrees(before * kl::Vec3(0, 0, 1), kl::Vec3(1, 0, 0));
  EXPECT_NEAR(turned / remaining, 0.032f, 0.002f);
  p.w.engine.time().timeScale = 0;
  const kl::Vec3 pos = p.enemy->transform().position();
  const kl::Quat rot = p.enemy->transform().rotation();
  p.w.frames(10, 0.016f);
  EXPECT_EQ(p.enemy->transform().position(), pos);
  EXPECT_EQ(p.enemy->transform().rotation(), rot);
}

// A turn that has settled stays put bit for bit, and whatever moves the rotation or the goal
// afterwards is turned from at once.
TEST(EnemyAI, SettledTurnHoldsAndFollowsAnyChange) {
  Path p({{0, 0, 0}, {1000, 0, 0}, {0, 0, 0}});
  kl::Transform& t = p.enemy->transform();
  kl::Quat last = t.rotation();
  int still = 0;
  for (int i = 0; i < 400 && still < 3; ++i) {
    p.w.frames(1, 0.1f);
    still = t.rotation() == last ? still + 1 : 0;
    last = t.rotation();
  }
  ASSERT_EQ(still, 3);
  EXPECT_LT(kl::angleDegrees(t.forward(), {1, 0, 0}), 0.1f);

  const kl::Quat turnedAway = kl::lookRotation(kl::Vec3(0, 0, 1));
  t.setRotation(turnedAway);
  p.w.frames(1, 0.1f);
  EXPECT_NEAR(kl::angleDegrees(t.forward(), {1, 0, 0}), 72.f, 1.f);  // a fifth of the way back

  for (int i = 0; i < 400; ++i) p.w.frames(1, 0.1f);  // settled again
  p.ai->nextWaypoint = 2;                             // now back to the start
  p.w.frames(1, 0.1f);
  EXPECT_GT(kl::angleDegrees(t.forward(), {1, 0, 0}), 1.f);
}

// The goal is read when the enemy turns to a way-point; one removed on the way is passed where
// the enemy stands, and a way-point index set from outside (a bench placing enemies along the
// path) is taken up on the next step.
TEST(EnemyAI, PassesARemovedWayPointAndFollowsAnIndexSetFromOutside) {
  Path p({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}});
  p.w.frames(5, 0.1f);
  ASSERT_EQ(p.ai->nextWaypoint, 1);
  const kl::Vec3 at = p.enemy->transform().position();
  p.w.scene().removeNow(*p.ai->wayPoints[1].get());
  p.w.frames(1, 0.1f);
  EXPECT_EQ(p.ai->nextWaypoint, 2);
  EXPECT_EQ(p.enemy->transform().position(), at);
  p.w.frames(1, 0.1f);  // now toward way-point 2, diagonally
  EXPECT_GT(p.enemy->transform().position().x, at.x);
  EXPECT_GT(p.enemy->transform().position().z, at.z);
  p.ai->nextWaypoint = 3;
  const kl::Vec3 before = p.enemy->transform().position();
  p.w.frames(1, 0.1f);
  const kl::Vec3 step = p.enemy->transform().position() - before;
  EXPECT_NEAR(glm::dot(step, glm::normalize(kl::Vec3(10, 0, 0) - before)), 0.1f, 1e-4f);
}

TEST(WayPointList, WalkersShareAListOnlyWhenEveryHandleIsTheSame) {
  // A turret takes walkers holding the same list to walk the same way-points: equal handles
  // share, anything else (a way-point gone from one list and another gone from the other
  // included) does not, and a walker given another list leaves the first one as it was.
  GameWorld w;
  std::vector<kl::Ref<kl::GameObject>> points;
  for (int i = 0; i < 5; ++i) points.emplace_back(w.scene().createObject("wp"));
  using Points = std::vector<kl::Ref<kl::GameObject>>;
  const Points all = points, withoutB = {points[0], points[1], points[3]}, withoutC = {points[0], points[2], points[3]};
  WayPointList a = all, b = Points(all), c = withoutB, d = withoutC, e;
  EXPECT_EQ(a.shared(), b.shared());
  EXPECT_NE(a.shared(), c.shared());
  w.scene().removeNow(*points[1].get());
  w.scene().removeNow(*points[2].get());
  WayPointList c2 = withoutB, d2 = withoutC;  // both now read [p0, gone, p3]
  EXPECT_EQ(c2.shared(), c.shared());
  EXPECT_EQ(d2.shared(), d.shared());
  EXPECT_NE(c2.shared(), d2.shared());
  b = withoutB;
  EXPECT_EQ(a.size(), 5u);
  EXPECT_EQ(a[4].get(), points[4].get());
  EXPECT_EQ(b.size(), 3u);
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(e.shared(), nullptr);
  e = Points{};
  EXPECT_EQ(e.shared(), nullptr);
}

}  // namespace
