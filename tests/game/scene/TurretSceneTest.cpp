// Turrets from the real catalogue fighting in level scene 1, played headless: each kind built
// on a build spot by the HUD's CreateTurret (what a build button calls) kills enemies of the first troops and the coins
// rise by their prizes; a laser drops its beam once its target is gone; the spot's menu levels a
// turret up for its cost and sells it for its refund.

#include "engine/anim/LineRenderer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/Prefabs.h"
#include "game/controls/buttonCont.h"
#include "game/enemies/EnemyStats.h"
#include "game/turrets/BombCs.h"
#include "game/turrets/BulletCs.h"
#include "game/turrets/DestroyEffect.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "game/turrets/TurretPrefabs.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr float kDt = 0.05f;
// The spot between the path's second, third and fourth legs: every kind reaches three legs.
constexpr int kCentralSpot = 1;

class TurretBattle : public ::testing::Test {
 protected:
  kl::test::TempDir dir;
  kl::test::HeadlessGame game{dir.str()};
  kl::LogCapture log;
  GameStatsController* stats = nullptr;
  GameManager* manager = nullptr;
  EnemySpawner* spawner = nullptr;

  void SetUp() override {
    ASSERT_TRUE(game.start(1)) << game.problems;
    game.frame(kDt);
    stats = game.scene().findFirst<GameStatsController>();
    manager = game.scene().findFirst<GameManager>();
    spawner = game.scene().findFirst<EnemySpawner>();
    ASSERT_TRUE(stats && manager && spawner);
    manager->timeBetweenSpawns = 1e9f;  // troops go only when a test sends them
  }
  TurretPrefabs& catalogue() { return game.asset<TurretPrefabs>("assets/turretPrefabs.json"); }
  TurretBase& spot(int i) {
    kl::GameObject* o = game.scene().find("BuildSpots/BuildSpot" + std::to_string(i) + "/Spot");
    if (!o || !o->getComponent<TurretBase>()) throw std::runtime_error("no build spot " + std::to_string(i));
    return *o->getComponent<TurretBase>();
  }
  // What a build button does: the HUD's CreateTurret on the selected spot.
  TurretAI& build(int spotIndex, int turretId) {
    TurretBase& s = spot(spotIndex);
    buttonCont* hud = game.scene().findFirst<buttonCont>();
    if (!hud) throw std::runtime_error("no HUD controller");
    hud->SetHelpTurretBase(s.gameObject());
    const int coins = stats->currentCoin;
    hud->CreateTurret(turretId);
    TurretAI* t = s.CurrentTurret.get();
    if (!t || stats->currentCoin == coins) throw std::runtime_error("too few coins to build");
    return *t;
  }
  bool played(const std::string& clip) const {
    for (const auto& v : game.silence.voices())
      if (v.clipPath == clip) return true;
    return false;
  }
  float gameTime() { return static_cast<float>(game.engine.time().time); }
};

// Every enemy's removal event, as the turrets hear it: how it ended and what it paid.
struct Tally {
  struct State {
    int kills = 0;
    int leaks = 0;
    int prizes = 0;
    std::set<std::int32_t> seen;  // instance ids: a removed enemy's memory is reused
  };
  std::shared_ptr<State> s = std::make_shared<State>();
  void watch(kl::Scene& scene) {
    for (EnemyStats* e : scene.findAll<EnemyStats>()) {
      if (!s->seen.insert(e->instanceId()).second) continue;
      e->removeFromList.push_back([state = s, stats = kl::Ref<EnemyStats>(e)](kl::GameObject&) {
        EnemyStats* x = stats.get();
        if (!x) return;
        (x->health <= 0 ? state->kills : state->leaks) += 1;
        state->prizes += x->prize;  // zero for an enemy that reached the end
      });
    }
  }
  int ended() const { return s->kills + s->leaks; }
};

struct KindCase {
  int id;
  int minKills;  // of the first two troops (6 walkers, then 5 walkers and 3 shielded walkers)
  const char* sound;
};

class EachKind : public TurretBattle, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EachKind, KillsEnemiesOfTheFirstTroopsAndTheCoinsRiseByTheirPrizes) {
  const KindCase& k = GetParam();
  TurretAI& turret = build(kCentralSpot, k.id);
  EXPECT_EQ(spot(kCentralSpot).CurrentTurret.get(), &turret);
  game.frame(kDt);
  Tally tally;
  for (int troop = 0; troop < 2; ++troop) {
    // Send a troop early; its bonus is paid at once. From then on only prizes change the coins.
    manager->SpawnNextTroop();
    const int coins = stats->currentCoin - tally.s->prizes;
    const int troopSize = troop == 0 ? 6 : 8;
    const int endedBefore = tally.ended();
    ASSERT_TRUE(game.runUntil(
        [&] {
          tally.watch(game.scene());
          return tally.ended() - endedBefore >= troopSize;
        },
        kDt, 120))
        << "troop " << troop;
    EXPECT_EQ(tally.ended() - endedBefore, troopSize);
    EXPECT_EQ(stats->currentCoin, coins + tally.s->prizes) << "troop " << troop;
  }
  EXPECT_GE(tally.s->kills, k.minKills);
  EXPECT_GE(tally.s->prizes, 15 * tally.s->kills);  // a walker pays 15, a shielded one more
  EXPECT_TRUE(played(k.sound));
  if (k.id < 2) {
    EXPECT_TRUE(log.contains("dealt damage: " + std::to_string(static_cast<int>(turret.damage[0]))));
  }
}

// One level-0 turret alone on the central spot, against 14 enemies: the cheap gun stops a few,
// the dearer kinds nearly all (the twin's bullets glance off the shields).
INSTANTIATE_TEST_SUITE_P(Catalogue, EachKind,
                         ::testing::Values(KindCase{0, 4, "sounds/shot.wav"}, KindCase{1, 10, "sounds/shot.wav"},
                                           KindCase{2, 10, "sounds/laser_hum.wav"},
                                           KindCase{3, 10, "sounds/bomb_thump.wav"}),
                         [](const ::testing::TestParamInfo<KindCase>& i) {
                           return std::string(std::array{"Gun", "Twin", "Laser", "Mortar"}[i.param.id]);
                         });

TEST_F(TurretBattle, ALaserLosesItsBeamInTheFrameItsTargetDies) {
  TurretAI& laser = build(kCentralSpot, 2);
  kl::GameObject& beam = laser.laserLine->gameObject();
  kl::GameObject& sparkle = *laser.sparkleFx;
  game.frame(kDt);
  ASSERT_TRUE(laser.laserSfx);  // the hum is a child copy of the attack sound
  EXPECT_EQ(laser.laserSfx->gameObject().parent(), &laser.gameObject());
  EXPECT_FALSE(laser.laserSfx->isPlaying());
  EXPECT_FALSE(beam.activeSelf());
  // A walker on the path in range that the beam cannot kill on its own.
  kl::Template& walker = *game.asset<Prefabs>("assets/prefabs.json").GetPrefab(0, EnemyType::walking);
  kl::GameObject& e = game.scene().instantiate(walker, kl::Vec3(-3, 0, 1), kl::Quat(1, 0, 0, 0));
  e.getComponent<EnemyStats>()->health = 1e6f;
  ASSERT_TRUE(game.runUntil([&] { return beam.activeSelf(); }, kDt, 3));
  EXPECT_EQ(laser.target.get(), &e);
  EXPECT_TRUE(sparkle.activeSelf());
  EXPECT_TRUE(laser.laserSfx->isPlaying());
  game.frame(kDt);
  // The beam runs from the tip to the walker's body, where the sparkle is.
  const auto points = laser.laserLine->worldPositions();
  EXPECT_LT(glm::distance(points[0], laser.firePositions[0]->transform().position()), 0.1f);
  EXPECT_LT(glm::distance(points[1], TurretAI::aimPoint(e)), 0.2f);
  EXPECT_NEAR(points[1].y, 0.45f, 0.01f);  // a quarter up the walker's 1.8 tall body
  EXPECT_EQ(sparkle.transform().position(), points[1]);
  // Another turret's hit kills it before the laser's turn: beam, sparkle and hum go this frame.
  e.getComponent<EnemyStats>()->TakeDamage(1e7f, noBonusDamages());
  EXPECT_FALSE(laser.target);
  game.frame(kDt);
  EXPECT_FALSE(beam.activeSelf());
  EXPECT_FALSE(sparkle.activeSelf());
  EXPECT_FALSE(laser.laserSfx->isPlaying());
}

TEST_F(TurretBattle, ALaserAgainstATroopNeverHoldsItsBeamOnNothing) {
  TurretAI& laser = build(kCentralSpot, 2);
  kl::GameObject& beam = laser.laserLine->gameObject();
  game.frame(kDt);
  manager->SpawnNextTroop();
  // When its own shot kills the target the beam is still up for the rest of that frame (the
  // turret looks for a target only in its next update); never longer.
  int framesWithoutTarget = 0, beamFrames = 0;
  Tally tally;
  ASSERT_TRUE(game.runUntil(
      [&] {
        tally.watch(game.scene());
        framesWithoutTarget = laser.target ? 0 : framesWithoutTarget + 1;
        if (beam.activeSelf()) ++beamFrames;
        if (framesWithoutTarget >= 2) {
          EXPECT_FALSE(beam.activeSelf()) << "at " << gameTime();
          EXPECT_FALSE(laser.sparkleFx->activeSelf()) << "at " << gameTime();
          EXPECT_FALSE(laser.laserSfx->isPlaying()) << "at " << gameTime();
        }
        return tally.ended() >= 6;
      },
      kDt, 120));
  EXPECT_GE(tally.s->kills, 5);
  EXPECT_GT(beamFrames, 20);
  game.frame(kDt);
  EXPECT_FALSE(beam.activeSelf());
  EXPECT_FALSE(laser.laserSfx->isPlaying());
}

TEST_F(TurretBattle, ALevelUpTakesItsCostAndASalePaysItsRefundAndEmptiesTheSpot) {
  struct Case {
    int id;
    const char* cost;
    int charged;
    const char* refund;
    int paid;
  };
  int spotIndex = 0;
  for (const Case& k : {Case{0, "-75", 75, "+50", 50}, Case{1, "-112.5", 112, "+75", 75},
                        Case{2, "-150", 150, "+100", 100}, Case{3, "-135", 135, "+90", 90}}) {
    SCOPED_TRACE("turret " + std::to_string(k.id));
    TurretBase& s = spot(spotIndex++);
    stats->AddMoney(1000, s.transform().position());
    TurretAI& t = build(spotIndex - 1, k.id);
    kl::Ref<TurretAI> turret(&t);
    game.frame(kDt);
    EXPECT_EQ(s.CurrentTurret.get(), &t);
    EXPECT_EQ(s.gameObject().transform().childCount(), 2u);
    EXPECT_EQ(s.upgradePriceTxt->text, k.cost);
    EXPECT_EQ(s.sellPriceTxt->text, k.refund);
    EXPECT_EQ(s.levelTxt->text, "1");
    kl::GameObject& menu = *s.TBCanvas;
    kl::Button& levelUp = *menu.child(0)->child(0)->getComponent<kl::Button>();
    kl::Button& sell = *menu.child(0)->child(1)->getComponent<kl::Button>();
    kl::GameObject& ring = *menu.child(1);

    for (int press = 1; press <= 3; ++press) {
      s.EnableTBCanvas(true);
      ASSERT_TRUE(menu.activeInHierarchy());
      const float r = t.attackRange[static_cast<std::size_t>(t.turretLevel)];
      EXPECT_EQ(ring.transform().localScale(), kl::Vec3(2 * r, 3, 2 * r));
      const int before = stats->currentCoin;
      const std::size_t children = s.gameObject().transform().childCount();
      levelUp.click();
      const int level = std::min(press, 2);
      EXPECT_EQ(t.turretLevel, level);
      EXPECT_EQ(stats->currentCoin, before - (press <= 2 ? k.charged : 0));
      EXPECT_EQ(s.levelTxt->text, std::to_string(level + 1));
      EXPECT_EQ(s.upgradePriceTxt->text, k.cost);  // depends on the build price only
      EXPECT_FALSE(menu.activeSelf());
      EXPECT_FLOAT_EQ(t.gameObject().getComponent<kl::SphereCollider>()->radius,
                      t.attackRange[static_cast<std::size_t>(level)]);
      // A paid level-up puts a gold spark on the spot that goes by itself.
      EXPECT_EQ(s.gameObject().transform().childCount(), children + (press <= 2 ? 1 : 0));
      game.frame(kDt);
    }
    EXPECT_TRUE(played("sounds/level_up.wav"));
    game.runUntil([] { return false; }, kDt, 2.f);
    EXPECT_EQ(s.gameObject().transform().childCount(), 2u);

    // The sale (a tap to ask, a tap to confirm): half the build price at any level, and the
    // spot is empty again.
    s.EnableTBCanvas(true);
    const int before = stats->currentCoin;
    sell.click();
    EXPECT_EQ(stats->currentCoin, before);
    sell.click();
    EXPECT_EQ(stats->currentCoin, before + k.paid);
    EXPECT_FALSE(s.CurrentTurret);
    EXPECT_FALSE(menu.activeSelf());
    game.frame(kDt);
    EXPECT_FALSE(turret);
    EXPECT_EQ(s.gameObject().transform().childCount(), 1u);
    // It takes a new turret, which registers itself.
    TurretAI& again = build(spotIndex - 1, k.id);
    EXPECT_EQ(s.CurrentTurret.get(), &again);
    EXPECT_EQ(s.levelTxt->text, "1");
  }
}

TEST_F(TurretBattle, ALevelUpThePlayerCannotAffordChangesNothingButClosesTheMenu) {
  TurretBase& s = spot(0);
  TurretAI& t = build(0, 0);
  game.frame(kDt);
  stats->currentCoin = 74;  // a gun's level-up costs 75
  s.EnableTBCanvas(true);
  s.TBCanvas->child(0)->child(0)->getComponent<kl::Button>()->click();
  EXPECT_EQ(stats->currentCoin, 74);
  EXPECT_EQ(t.turretLevel, 0);
  EXPECT_EQ(s.levelTxt->text, "1");
  EXPECT_FALSE(s.TBCanvas->activeSelf());
  EXPECT_EQ(s.gameObject().transform().childCount(), 2u);  // no level-up spark
}

TEST_F(TurretBattle, ABoughtSkinIsBuiltFromItsOwnTemplateInItsMaterialAndFightsTheSame) {
  TurretPrefabs& c = catalogue();
  c.GetTurretBought()->BuyTurret(TurretKey(3, 1));
  TurretAI& mortar = build(kCentralSpot, 3);
  EXPECT_EQ(mortar.gameObject().parent()->name(), c.turretPrefabs[3].turretX[1].turretSkinPrefab->root()->name());
  EXPECT_EQ(mortar.gameObject().child(0)->getComponent<kl::MeshRenderer>()->material.get(),
            c.turretPrefabs[3].turretX[1].turretSkinMat.get());
  // Its bombs fly and burst like the base mortar's.
  manager->SpawnNextTroop();
  bool bombSeen = false, burstSeen = false;
  game.runUntil(
      [&] {
        bombSeen |= !game.scene().findAll<BombCs>().empty();
        for (DestroyEffect* d : game.scene().findAll<DestroyEffect>())
          burstSeen |= d->gameObject().name() == "Bomb Explosion";
        return bombSeen && burstSeen;
      },
      kDt, 60);
  EXPECT_TRUE(bombSeen);
  EXPECT_TRUE(burstSeen);
}

}  // namespace
