// The first level played headless from the real content: a player who does nothing loses it, a
// player who kills every enemy wins it with three stars.

#include "engine/anim/Animator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/WorldLabel.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/Prefabs.h"
#include "game/battle/WayPointMap.h"
#include "game/common/BonusDamages.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyStats.h"
#include "game/profile/SaveLoad.h"
#include "game/profile/Worlds.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDt = 0.05f;

class LevelScene : public ::testing::Test {
 protected:
  kl::test::TempDir dir;
  kl::test::HeadlessGame game{dir.str()};
  kl::LogCapture log;
  GameStatsController* stats = nullptr;
  EnemySpawner* spawner = nullptr;

  void SetUp() override {
    ASSERT_TRUE(game.start(1)) << game.problems;
    game.frame(kDt);  // everything has started
    stats = game.scene().findFirst<GameStatsController>();
    spawner = game.scene().findFirst<EnemySpawner>();
    ASSERT_TRUE(stats && spawner);
  }
  kl::GameObject& at(const std::string& path) { return game.at(path); }
  std::string text(const std::string& path) { return at(path).getComponent<kl::Label>()->text; }
  bool logged(std::string_view line) const { return log.contains(line); }
  float gameTime() { return static_cast<float>(game.engine.time().time); }
  float mixer(const char* parameter) {
    float dB = 1;
    game.asset<kl::AudioMixer>("assets/mainMixer.json").getFloat(parameter, dB);
    return dB;
  }
  // The upcoming-troop panel's rows as "level|count|icon" (removed rows left out).
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    kl::GameObject& list = at("HUD/Controls/UpcomingTroops/Rows");
    for (std::size_t i = 0; i < list.transform().childCount(); ++i) {
      kl::GameObject& r = *list.child(i);
      if (r.removing()) continue;
      const kl::Image* icon = r.child(1)->child(0)->getComponent<kl::Image>();
      out.push_back(r.child(0)->getComponent<kl::Label>()->text + "|" + r.child(2)->getComponent<kl::Label>()->text +
                    "|" + (icon->sprite ? icon->sprite->path() : std::string("-")));
    }
    return out;
  }
};

TEST_F(LevelScene, WithNoPlayerTheTroopsGoOutOnTheTimerLeakAndTheLevelIsLost) {
  // Before anything is sent the panel shows troop 0 and the button may call it.
  EXPECT_EQ(rows(), std::vector<std::string>{"1 LVL|6|sprites/enemy_walking.png"});
  EXPECT_TRUE(at("HUD/TopBar/Troops/NextTroopButton").getComponent<kl::Button>()->interactable);
  EXPECT_EQ(text("HUD/TopBar/Coins/Amount"), "220");
  EXPECT_FALSE(at("HUD/FailPanel").activeSelf());
  // First-time prompts show on a fresh profile.
  EXPECT_TRUE(at("HUD/Controls/PausePrompt").activeSelf());
  EXPECT_TRUE(at("HUD/Controls/NextTroopPrompt").activeSelf());

  ASSERT_TRUE(game.runUntil([&] { return spawner->currentTroopNumber == 0; }, kDt, 40));
  EXPECT_GT(gameTime(), 30.f);
  EXPECT_LT(gameTime(), 30.2f);
  EXPECT_FALSE(at("HUD/TopBar/Troops/NextTroopButton").getComponent<kl::Button>()->interactable);
  // The automatic send pays no bonus; its pop-up lands on the ground under the troop bar.
  auto popUps = game.scene().findAll<kl::WorldLabel>();
  ASSERT_EQ(popUps.size(), 1u);
  EXPECT_EQ(popUps[0]->text, "+0");
  const kl::Vec3 popUp = popUps[0]->gameObject().parent()->parent()->transform().position();
  EXPECT_NEAR(popUp.y, 0.f, 0.01f);
  EXPECT_GT(popUp.z, 8.f);  // beyond the path, near the top of the view
  game.frame(kDt);
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 LVL|5|sprites/enemy_walking.png",
                                              "1 LVL|3|sprites/enemy_shieldedWalking.png"}));

  // Follow the first enemy along the way-points to the end of the path.
  const auto& points = game.scene().findFirst<WayPointMap>()->WayPoints;
  ASSERT_GE(points.size(), 6u);
  kl::Ref<kl::GameObject> first(&game.scene().findFirst<EnemyAI>()->gameObject());
  std::vector<float> closest(points.size(), 1e9f);
  const float spawnedAt = gameTime();
  ASSERT_TRUE(game.runUntil(
      [&] {
        if (kl::GameObject* e = first.get(); e && e->getComponent<EnemyAI>())
          for (std::size_t i = 0; i < points.size(); ++i)
            closest[i] =
                std::min(closest[i], glm::distance(e->transform().position(), points[i]->transform().position()));
        return logged("girdi");
      },
      kDt, 120));
  for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LT(closest[i], 0.4f) << "way-point " << i;
  EXPECT_GT(gameTime() - spawnedAt, 20.f);  // a walk worth defending
  EXPECT_EQ(stats->currentHealth, 90.f);
  EXPECT_NEAR(at("HUD/TopBar/Health/Bar/Fill").transform().localScale().x, 0.9f, 1e-5f);

  ASSERT_TRUE(game.runUntil([&] { return logged("game over"); }, kDt, 400));
  const auto lines = log.lines();
  const auto leaks = std::count(lines.begin(), lines.end(), "girdi");
  EXPECT_GE(leaks, 6);
  EXPECT_LE(leaks, 10);
  // Troop numbers go out in order before the end.
  const auto troop0 = std::find(lines.begin(), lines.end(), "0");
  ASSERT_NE(troop0, lines.end());
  EXPECT_NE(std::find(troop0, lines.end(), "1"), lines.end());
  EXPECT_EQ(stats->currentHealth, 0.f);
  EXPECT_EQ(at("HUD/TopBar/Health/Bar/Fill").transform().localScale().x, 0.f);
  EXPECT_TRUE(at("HUD/FailPanel").activeInHierarchy());
  EXPECT_FALSE(at("HUD/WinPanel").activeSelf());
  EXPECT_EQ(game.engine.time().timeScale, 0.f);
  EXPECT_EQ(mixer("weaponSfx"), -80.f);
  EXPECT_FALSE(logged("you win"));
}

TEST_F(LevelScene, KillingEveryEnemyWinsWithThreeStarsGemsAndSounds) {
  // Each frame every enemy that is on the field takes a lethal hit without bonuses.
  auto killAll = [&] {
    for (EnemyStats* e : game.scene().findAll<EnemyStats>())
      if (e->gstatsCont && e->health > 0) e->TakeDamage(1e6f, noBonusDamages());
  };
  ASSERT_TRUE(game.runUntil(
      [&] {
        killAll();
        return logged("you win");
      },
      kDt, 600));
  EXPECT_EQ(spawner->currentTroopNumber, static_cast<int>(spawner->troops.size()) - 1);
  EXPECT_FALSE(logged("girdi"));
  EXPECT_EQ(stats->currentHealth, 100.f);
  EXPECT_GT(stats->currentCoin, 220);
  EXPECT_EQ(text("HUD/TopBar/Coins/Amount"), std::to_string(stats->currentCoin));
  EXPECT_TRUE(at("HUD/WinPanel").activeInHierarchy());
  EXPECT_FALSE(at("HUD/FailPanel").activeSelf());
  EXPECT_EQ(mixer("weaponSfx"), -80.f);

  game.runUntil([] { return false; }, kDt, 2.5f);  // the star display takes 1.8 s of real time
  for (const char* s : {"Star1", "Star2", "Star3"})
    EXPECT_TRUE(at(std::string("HUD/WinPanel/Panel/Stars/") + s + "/Gold").activeInHierarchy()) << s;
  std::vector<std::string> starSounds;
  for (const auto& v : game.silence.voices())
    if (v.clipPath.find("star_") != std::string::npos) starSounds.push_back(v.clipPath);
  EXPECT_EQ(starSounds, (std::vector<std::string>{"sounds/star_0.wav", "sounds/star_1.wav", "sounds/star_2.wav",
                                                  "sounds/star_3.wav"}));

  // Three new stars at 10 gems each, stored in the preferences and in the campaign.
  EXPECT_EQ(game.preferences.getInt("diamond", -1), 30);
  EXPECT_EQ(text("HUD/WinPanel/Panel/Gems/Amount"), "30");
  auto& worlds = game.asset<Worlds>("assets/worlds.json");
  EXPECT_EQ(worlds.GetLevelStar(0, 0), 3);
  EXPECT_EQ(worlds.GetLevelStar(0, 1), 0);
  EXPECT_EQ(worlds.GetLastLevel(), kl::Vec2(0, 1));
}

TEST_F(LevelScene, AKilledEnemyPaysItsPrizeTipsOverSinksAndIsRemoved) {
  kl::Template& walker = *game.asset<Prefabs>("assets/prefabs.json").GetPrefab(0, EnemyType::walking);
  kl::GameObject& e = game.scene().instantiate(walker, kl::Vec3(-12, 0, 3), kl::Quat(1, 0, 0, 0));
  game.frame(kDt);
  auto* enemy = e.getComponent<EnemyStats>();
  const int coins = stats->currentCoin;
  enemy->TakeDamage(1e6f, noBonusDamages());
  EXPECT_EQ(stats->currentCoin, coins + enemy->prize);
  game.frame(kDt);
  EXPECT_NE(e.getComponent<kl::Animator>()->currentState().find("Dead"), std::string::npos);
  EXPECT_FALSE(e.find("HealthBar")->activeSelf());
  game.runUntil([] { return false; }, kDt, 0.6f);
  // Fallen over (the body's up axis is now about horizontal) and sinking into the ground.
  kl::Transform& body = e.find("Body")->transform();
  EXPECT_LT(std::abs(body.up().y), 0.2f);
  EXPECT_LT(body.localPosition().y, 0.f);
  bool deathSound = false;
  for (const auto& v : game.silence.voices()) deathSound |= v.clipPath == "sounds/death_walking.wav";
  EXPECT_TRUE(deathSound);
  kl::Ref<kl::GameObject> gone(&e);
  game.runUntil([&] { return !gone; }, kDt, 2.f);
  EXPECT_FALSE(gone);
}

// A hit shrinks the bar's fill (a scale the instanced batch draws), which the interface layout
// neither lays out nor even looks at: the frame lays out what a frame without the hit does.
TEST_F(LevelScene, AHitShrinksTheHealthBarWithoutLayingItOut) {
  kl::Template& walker = *game.asset<Prefabs>("assets/prefabs.json").GetPrefab(0, EnemyType::walking);
  kl::GameObject& e = game.scene().instantiate(walker, kl::Vec3(-12, 0, 3), kl::Quat(1, 0, 0, 0));
  game.frames(2, kDt);
  const kl::UiLayout::Stats quiet = game.ui.layoutStats();
  ASSERT_FALSE(quiet.full);
  ASSERT_FALSE(quiet.checkedEvery);
  auto* enemy = e.getComponent<EnemyStats>();
  const float before = enemy->health;
  enemy->TakeDamage(before * 0.25f, noBonusDamages());
  game.frame(kDt);
  const kl::UiLayout::Stats hit = game.ui.layoutStats();
  EXPECT_FALSE(hit.full);
  EXPECT_EQ(hit.canvasesChecked, quiet.canvasesChecked);
  EXPECT_EQ(hit.canvasesLaidOut, quiet.canvasesLaidOut);
  EXPECT_NEAR(e.find("HealthBar/Back/Fill")->transform().localScale().x, enemy->health / before, 1e-5f);
  EXPECT_LT(enemy->health, before);
}

}  // namespace
