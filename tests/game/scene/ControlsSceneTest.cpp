// The battle controls of the shipped levels, driven the way a player drives them: fingers on the
// screen through the real interface dispatcher and the real camera ray. Build menu, game speed,
// settings, the enemy-counter panel, the hero powers and the level transitions.

#include "engine/anim/Animator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/WorldLabel.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/WayPointMap.h"
#include "game/common/BonusDamages.h"
#include "game/controls/ArrowCs.h"
#include "game/controls/NukeCs.h"
#include "game/controls/PriceTag.h"
#include "game/controls/buttonCont.h"
#include "game/controls/cameraCont.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyStats.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "game/turrets/TurretPrefabs.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr float kDt = 0.05f;
using Phase = kl::Input::Touch::Phase;

// A level scene of the shipped content, started with the first-time prompts already seen so
// they do not cover the battlefield.
class Battle : public ::testing::Test {
 protected:
  kl::test::TempDir dir;
  std::unique_ptr<kl::test::HeadlessGame> game;
  kl::LogCapture log;
  buttonCont* hud = nullptr;
  cameraCont* camera = nullptr;
  GameStatsController* stats = nullptr;

  void start(int scene) {
    game.reset();
    dir.write("prefs.json", R"({"pauseHelp": 1, "nextTroopHelp": 1})");
    game = std::make_unique<kl::test::HeadlessGame>(dir.str());
    ASSERT_TRUE(game->start(scene)) << game->problems;
    frames(1);
    hud = game->scene().findFirst<buttonCont>();
    camera = game->scene().findFirst<cameraCont>();
    stats = game->scene().findFirst<GameStatsController>();
    ASSERT_TRUE(hud && camera && stats);
  }
  void SetUp() override { start(1); }

  void frames(int n) { game->frames(n, kDt); }
  void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }
  kl::GameObject& at(const std::string& path) { return game->at(path); }
  std::string text(const std::string& path) { return at(path).getComponent<kl::Label>()->text; }
  bool open(const std::string& path) { return at(path).activeInHierarchy(); }

  // A finger touching down at a screen point, then lifting in the next frame (a quick tap).
  void press(kl::Vec2 p) { game->tap(p, kDt); }
  void click(kl::GameObject& o) { press(game->uiPoint(o)); }
  void click(const std::string& path) { click(at(path)); }
  void tap(const kl::GameObject& o) { press(game->worldPoint(o)); }
  std::vector<kl::GameObject*> spots() { return game->scene().findAllWithTag("spawnweapon"); }
  std::vector<kl::GameObject*> buildButtons() {
    std::vector<kl::GameObject*> out;
    kl::GameObject& holder = at("HUD/BuildMenu/Panel/Buttons");
    for (std::size_t i = 0; i < holder.transform().childCount(); ++i) out.push_back(holder.child(i));
    return out;
  }
  TurretPrefabs& catalogue() { return game->asset<TurretPrefabs>("assets/turretPrefabs.json"); }
  int price(int turret) { return catalogue().GetPrefab(turret)->root()->getComponentInChildren<TurretAI>(true)->price; }
  float mixer(const char* parameter) {
    float dB = 1;
    game->asset<kl::AudioMixer>("assets/mainMixer.json").getFloat(parameter, dB);
    return dB;
  }
  std::vector<EnemyStats*> enemies() {
    std::vector<EnemyStats*> out;
    for (EnemyStats* e : game->scene().findAll<EnemyStats>())
      if (e->gstatsCont) out.push_back(e);  // the level's own, not template prototypes
    return out;
  }
};

TEST_F(Battle, TappingAnEmptySpotOpensTheBuildMenuWhoseButtonsBuildThereForTheirPrice) {
  EXPECT_FALSE(open("HUD/BuildMenu"));
  auto all = spots();
  ASSERT_GE(all.size(), 4u);
  // b: the spot farthest left, clear of the centred menu, so it can be tapped while it is open.
  std::sort(all.begin(), all.end(), [](kl::GameObject* p, kl::GameObject* q) {
    return p->transform().position().x > q->transform().position().x;
  });
  kl::GameObject &a = *all[all.size() / 2], &b = *all.back();

  tap(a);
  EXPECT_TRUE(open("HUD/BuildMenu"));
  EXPECT_FALSE(camera->cameraMovementOn);
  EXPECT_EQ(hud->tr.get(), &a);
  // One button per turret of the catalogue, in turret order, with its picture and price.
  const auto buttons = buildButtons();
  const int kinds = static_cast<int>(catalogue().GetLookupTable().size());
  ASSERT_EQ(static_cast<int>(buttons.size()), kinds);
  ASSERT_GE(kinds, 3);
  for (int i = 0; i < kinds; ++i) {
    EXPECT_EQ(buttons[i]->child(0)->child(0)->getComponent<kl::Image>()->sprite, catalogue().GetSprite(i)) << i;
    EXPECT_EQ(buttons[i]->child(1)->getComponent<kl::Label>()->text, std::to_string(price(i))) << i;
  }
  // The dimmed battlefield still takes taps: another empty spot becomes the target.
  tap(b);
  EXPECT_TRUE(open("HUD/BuildMenu"));
  EXPECT_EQ(hud->tr.get(), &b);

  const int coins = stats->currentCoin;
  ASSERT_GE(coins, price(0));
  click(*buildButtons()[0]);
  EXPECT_EQ(stats->currentCoin, coins - price(0));
  EXPECT_EQ(text("HUD/TopBar/Coins/Amount"), std::to_string(coins - price(0)));
  ASSERT_GE(b.transform().childCount(), 2u);
  EXPECT_NE(b.child(1)->getComponentInChildren<TurretAI>(), nullptr);
  EXPECT_EQ(a.transform().childCount(), 1u);
  EXPECT_FALSE(open("HUD/BuildMenu"));
  EXPECT_TRUE(camera->cameraMovementOn);

  // The built spot opens its own upgrade/sell menu, not the build menu.
  tap(b);
  EXPECT_TRUE(b.getComponent<TurretBase>()->TBCanvas->activeSelf());
  EXPECT_FALSE(open("HUD/BuildMenu"));

  // Too few coins: the greyed button refuses the press, builds nothing and leaves the menu open.
  int dearest = 0;
  for (int i = 1; i < kinds; ++i)
    if (price(i) > price(dearest)) dearest = i;
  ASSERT_LT(stats->currentCoin, price(dearest));
  tap(a);
  EXPECT_FALSE(b.getComponent<TurretBase>()->TBCanvas->activeSelf());
  const int left = stats->currentCoin;
  click(*buildButtons()[dearest]);
  EXPECT_EQ(stats->currentCoin, left);
  EXPECT_EQ(a.transform().childCount(), 1u);
  EXPECT_TRUE(open("HUD/BuildMenu"));
  // CreateTurret itself still closes the menu when the coins do not cover the price.
  hud->CreateTurret(dearest);
  EXPECT_EQ(stats->currentCoin, left);
  EXPECT_EQ(a.transform().childCount(), 1u);
  EXPECT_FALSE(open("HUD/BuildMenu"));

  // The menu's close button closes it without building.
  tap(a);
  click("HUD/BuildMenu/Panel/Close");
  EXPECT_FALSE(open("HUD/BuildMenu"));
  EXPECT_EQ(a.transform().childCount(), 1u);
  EXPECT_TRUE(camera->cameraMovementOn);
}

TEST_F(Battle, TheSpeedButtonsStepTheGameSpeedAndPauseToggles) {
  EXPECT_EQ(text("HUD/Controls/SpeedButtons/Speed"), "x1");
  struct Step {
    const char* button;
    const char* label;
    float timeScale;
    float weaponSfx;
  };
  const Step steps[] = {
      {"Faster", "x2", 2, 0},  {"Faster", "x3", 3, 0},   {"Faster", "x3", 3, 0},  {"Slower", "x2", 2, 0},
      {"Pause", "x0", 0, -80}, {"Slower", "x0", 0, -80},  // never leaves the pause
      {"Pause", "x1", 1, 0},   {"Slower", "x1", 1, 0},   {"Pause", "x0", 0, -80}, {"Faster", "x1", 1, 0},
  };
  for (const Step& s : steps) {
    click(std::string("HUD/Controls/SpeedButtons/") + s.button);
    EXPECT_EQ(text("HUD/Controls/SpeedButtons/Speed"), s.label) << s.button;
    EXPECT_EQ(game->engine.time().timeScale, s.timeScale) << s.button << " to " << s.label;
    EXPECT_EQ(mixer("weaponSfx"), s.weaponSfx) << s.button << " to " << s.label;
  }
}

TEST_F(Battle, TheSettingsPanelSetsQualityAndVolumesAndLeadsBackToTheMenu) {
  EXPECT_FALSE(open("HUD/SettingsPanel"));
  click("HUD/TopBar/SettingsButton");
  ASSERT_TRUE(open("HUD/SettingsPanel"));
  EXPECT_FALSE(camera->cameraMovementOn);
  EXPECT_EQ(game->engine.time().timeScale, 1.f);  // the game goes on behind it
  // The profile's values show: quality 1, both volumes at -10 dB.
  EXPECT_EQ(text("HUD/SettingsPanel/Panel/Quality/Dropdown/Caption"), "Medium");
  EXPECT_EQ(at("HUD/SettingsPanel/Panel/Effects/Slider").getComponent<kl::Slider>()->value, -10.f);
  EXPECT_FALSE(open("HUD/SettingsPanel/Panel/Effects/Off"));

  // Choosing an item of the open list sets the quality through the HUD controller.
  click("HUD/SettingsPanel/Panel/Quality/Dropdown");
  auto* quality = at("HUD/SettingsPanel/Panel/Quality/Dropdown").getComponent<kl::Dropdown>();
  ASSERT_TRUE(quality->isShown());
  quality->choose(4);
  EXPECT_EQ(text("HUD/SettingsPanel/Panel/Quality/Dropdown/Caption"), "Ultra");
  EXPECT_EQ(game->engine.qualityLevel(), 4);
  EXPECT_EQ(game->preferences.getInt("quality", -1), 4);

  // A press at the slider's left end is its lowest position: effects off.
  const kl::Vec2 centre = *game->ui.screenPointOf(at("HUD/SettingsPanel/Panel/Effects/Slider"));
  press(centre - kl::Vec2(125, 0));
  EXPECT_EQ(at("HUD/SettingsPanel/Panel/Effects/Slider").getComponent<kl::Slider>()->value, -30.f);
  EXPECT_TRUE(open("HUD/SettingsPanel/Panel/Effects/Off"));
  EXPECT_EQ(mixer("SfxParam"), -80.f);
  at("HUD/SettingsPanel/Panel/Music/Slider").getComponent<kl::Slider>()->setValue(-4.f);
  EXPECT_EQ(mixer("MscParam"), -4.f);
  EXPECT_EQ(game->preferences.getFloat("mscValue", 0), -4.f);

  click("HUD/SettingsPanel/Panel/Buttons/CloseButton");
  EXPECT_FALSE(open("HUD/SettingsPanel"));
  EXPECT_TRUE(camera->cameraMovementOn);

  click("HUD/TopBar/SettingsButton");
  click("HUD/SettingsPanel/Panel/Buttons/MenuButton");
  EXPECT_TRUE(at("HUD/Fade").getComponent<kl::Animator>()->getBool("hasEnded"));
  seconds(0.6f);
  EXPECT_GT(at("HUD/Fade").getComponent<kl::CanvasGroup>()->alpha, 0.5f);  // fading to black
  seconds(0.6f);
  EXPECT_EQ(game->engine.activeSceneIndex(), 0);
}

TEST_F(Battle, TheEnemyCounterPanelShowsEveryTurretsBonusesAndMalusesOnce) {
  click(*at("HUD/Controls/UpcomingTroops/Rows").child(0));  // a troop row opens it
  ASSERT_TRUE(open("HUD/EnemyCounter"));
  EXPECT_FALSE(camera->cameraMovementOn);
  kl::GameObject& content = at("HUD/EnemyCounter/Panel/Content");
  const int kinds = static_cast<int>(catalogue().GetLookupTable().size());
  ASSERT_EQ(static_cast<int>(content.transform().childCount()), kinds);
  for (int k = 0; k < kinds; ++k) {
    kl::GameObject& row = *content.child(k);
    EXPECT_EQ(row.child(0)->getComponent<kl::Image>()->sprite, catalogue().GetSprite(k));
    const TurretAI& ai = *catalogue().GetPrefab(k)->root()->child(0)->getComponent<TurretAI>();
    std::size_t bonuses = 0, maluses = 0;
    for (const auto& b : ai.bonusdmgs) (b.percentDamage < 0 ? maluses : bonuses)++;
    ASSERT_EQ(row.child(1)->transform().childCount(), bonuses) << k;
    ASSERT_EQ(row.child(2)->transform().childCount(), maluses) << k;
    for (int column : {1, 2})
      for (std::size_t i = 0; i < row.child(column)->transform().childCount(); ++i) {
        kl::GameObject& cell = *row.child(column)->child(i);
        const std::string& t = cell.child(0)->getComponent<kl::Label>()->text;
        EXPECT_EQ(t.substr(0, 2), column == 1 ? "+%" : "-%") << t;
        EXPECT_EQ(cell.getComponent<kl::Image>()->color,
                  column == 1 ? kl::Color::bytes(135, 125, 218) : kl::Color::bytes(255, 128, 102));
        EXPECT_TRUE(cell.child(1)->getComponent<kl::Image>()->sprite) << t;
      }
  }
  click("HUD/EnemyCounter/Panel/Close");
  EXPECT_FALSE(open("HUD/EnemyCounter"));
  EXPECT_TRUE(camera->cameraMovementOn);
  click(*at("HUD/Controls/UpcomingTroops/Rows").child(0));
  EXPECT_EQ(static_cast<int>(content.transform().childCount()), kinds);  // built once
  // A press on the dimmed battlefield around the panel closes it too.
  press(kl::Vec2(20, 300));
  EXPECT_FALSE(open("HUD/EnemyCounter"));
}

TEST_F(Battle, TheEnemyGuideSlidesInAndOut) {
  auto* guide = at("HUD/EnemyInfoPanel").getComponent<kl::Animator>();
  auto x = [&] { return at("HUD/EnemyInfoPanel").getComponent<kl::Rect>()->anchoredPosition().x; };
  EXPECT_LT(x(), -400.f);  // off the screen's left edge
  click("HUD/Controls/EnemyInfoButton");
  EXPECT_TRUE(guide->getBool("Open"));
  seconds(0.5f);
  EXPECT_EQ(x(), 16.f);
  click("HUD/EnemyInfoPanel/Close");
  EXPECT_FALSE(guide->getBool("Open"));
  seconds(0.5f);
  EXPECT_LT(x(), -400.f);
}

TEST_F(Battle, HeroPowersCoolDownThenTheVolleyAndTheRocketHurtEnemiesOnThePath) {
  stats->AddMoney(1000, kl::Vec3(0.f));
  auto* rocketButton = at("HUD/Controls/HeroButtons/Rocket").getComponent<kl::Button>();
  auto* arrowButton = at("HUD/Controls/HeroButtons/Arrows").getComponent<kl::Button>();
  EXPECT_EQ(text("HUD/Controls/HeroButtons/Rocket/Price"), std::to_string(hud->heroPowers[0].price));
  EXPECT_EQ(text("HUD/Controls/HeroButtons/Arrows/Price"), std::to_string(hud->heroPowers[1].price));
  // A quarter of the cool-down at the start: not usable, the fill three-quarters round.
  EXPECT_FALSE(rocketButton->interactable);
  EXPECT_TRUE(open("HUD/Controls/HeroButtons/Rocket/CountDown"));
  EXPECT_NEAR(at("HUD/Controls/HeroButtons/Rocket/Fill").getComponent<kl::Image>()->fillAmount, 0.75f, 0.01f);

  click("HUD/TopBar/Troops/NextTroopButton");
  const float ready = std::max(hud->heroPowers[0].cooldown, hud->heroPowers[1].cooldown) * 0.25f;
  seconds(ready + 0.1f);
  ASSERT_TRUE(rocketButton->interactable && arrowButton->interactable);
  EXPECT_FALSE(open("HUD/Controls/HeroButtons/Arrows/CountDown"));
  auto walking = enemies();
  ASSERT_FALSE(walking.empty());
  // Hold the troop where it is, so the strike below can be aimed at it.
  for (EnemyStats* e : walking) e->gameObject().getComponent<EnemyAI>()->speed = 0;

  // The volley: arrows fall along the whole path and hit what stands on it.
  int coins = stats->currentCoin;
  click("HUD/Controls/HeroButtons/Arrows");
  EXPECT_EQ(stats->currentCoin, coins - hud->heroPowers[1].price);
  EXPECT_FALSE(arrowButton->interactable);
  frames(2);
  EXPECT_FALSE(game->scene().findAll<ArrowCs>().empty());
  seconds(4);
  int hit = 0;
  for (EnemyStats* e : enemies()) hit += e->health < e->GetMaxHealth();
  EXPECT_GT(hit, 0);
  EXPECT_TRUE(log.contains(walking[0]->gameObject().name()));  // each arrow names what it hit

  // The rocket: armed by its button (a warning over the HUD), placed by the next tap.
  coins = stats->currentCoin;
  click("HUD/Controls/HeroButtons/Rocket");
  EXPECT_EQ(stats->currentCoin, coins - hud->heroPowers[0].price);
  EXPECT_TRUE(hud->IsNuking);
  EXPECT_NE(at("HUD").find("Rocket Warning"), nullptr);
  std::vector<EnemyStats*> targets = enemies();
  ASSERT_FALSE(targets.empty());
  kl::GameObject& aim = targets.back()->gameObject();
  const kl::Vec3 impact = aim.transform().position();
  std::vector<std::pair<kl::Ref<EnemyStats>, float>> before;
  for (EnemyStats* e : targets) before.emplace_back(e, e->health);
  tap(aim);
  EXPECT_FALSE(hud->IsNuking);
  ASSERT_EQ(game->scene().findAll<NukeCs>().size(), 1u);
  EXPECT_FALSE(open("HUD/BuildMenu"));
  // The blast: a fireball with smoke, and a short shake of the camera that settles back.
  kl::Transform& view = kl::Camera::main(game->scene())->transform();
  const kl::Quat rest = view.rotation();
  bool shook = false, fireball = false;
  for (int i = 0; i < static_cast<int>(6.f / kDt); ++i) {
    frames(1);
    shook = shook || std::abs(glm::dot(view.rotation(), rest)) < 0.99999f;
    game->scene().visit(false, [&](const kl::GameObject& o) {
      if (o.name() == "Rocket Explosion" && o.find("Fireball") && o.find("Smoke")) fireball = true;
      return true;
    });
  }
  EXPECT_TRUE(fireball);
  EXPECT_TRUE(shook);
  EXPECT_GT(std::abs(glm::dot(view.rotation(), rest)), 0.9999999f) << "the camera is back at rest";
  EXPECT_TRUE(game->scene().findAll<NukeCs>().empty());  // exploded and removed
  const float radius = hud->heroPowers[0].prefab->root()->getComponent<NukeCs>()->radius;
  const float damage = hud->heroPowers[0].prefab->root()->getComponent<NukeCs>()->damage;
  int struck = 0;
  for (auto& [e, health] : before) {
    if (!e) {
      ++struck;  // killed and gone
      continue;
    }
    const float d =
        glm::distance(kl::Vec2(e->transform().position().x, e->transform().position().z), kl::Vec2(impact.x, impact.z));
    if (d < radius - 0.5f) {
      EXPECT_LE(e->health, std::max(0.f, health - damage) + 1e-3f);
      ++struck;
    } else if (d > radius + 1.f) {
      EXPECT_EQ(e->health, health);
    }
  }
  EXPECT_GT(struck, 0);
}

// The arrow volley's sound loops until its removal, which counts game time: while the game is
// paused it must be as silent as every other battle sound. Only music plays on.
TEST_F(Battle, APausedBattleIsSilentButForTheMusic) {
  stats->AddMoney(1000, kl::Vec3(0.f));
  hud->heroPowers[1].timer = 0;
  frames(1);
  click("HUD/Controls/HeroButtons/Arrows");
  frames(2);
  auto audible = [&] {
    std::vector<std::string> out;
    for (const kl::SilentAudioBackend::Voice* v : game->silence.playing())
      if (v->gain > 0 && v->clipPath.find("music_") == std::string::npos) out.push_back(v->clipPath);
    return out;
  };
  auto whoosh = [&] {
    const auto a = audible();
    return std::find(a.begin(), a.end(), "sounds/arrow_whoosh.wav") != a.end();
  };
  ASSERT_TRUE(whoosh());
  click("HUD/Controls/SpeedButtons/Pause");
  ASSERT_EQ(game->engine.time().timeScale, 0);
  seconds(1);  // real time: the button's click has ended
  EXPECT_EQ(audible(), std::vector<std::string>{});
  click("HUD/Controls/SpeedButtons/Pause");
  EXPECT_TRUE(whoosh());  // the volley goes on
  seconds(3);
  EXPECT_EQ(audible(), std::vector<std::string>{});
}

TEST_F(Battle, TheEndPanelsButtonsLeadToTheNextLevelTheSameLevelOrTheMenu) {
  struct Case {
    int scene;
    bool win;
    const char* button;
    int loads;
  };
  const Case cases[] = {
      {1, true, "HUD/WinPanel/Panel/Buttons/NextButton", 2},
      {1, true, "HUD/WinPanel/Panel/Buttons/RestartButton", 1},
      {1, false, "HUD/FailPanel/Panel/Buttons/RestartButton", 1},
      {1, false, "HUD/FailPanel/Panel/Buttons/MenuButton", 0},
      {2, true, "HUD/WinPanel/Panel/Buttons/NextButton", 3},
      {5, true, "HUD/WinPanel/Panel/Buttons/NextButton", 6},   // a world's last level leads to the next world
      {10, true, "HUD/WinPanel/Panel/Buttons/NextButton", 0},  // the last level leads back to the menu
      {10, true, "HUD/WinPanel/Panel/Buttons/MenuButton", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " in scene " + std::to_string(c.scene));
    start(c.scene);
    if (c.win) {
      // Every troop sent and none left walking.
      auto* spawner = game->scene().findFirst<EnemySpawner>();
      spawner->currentTroopNumber = static_cast<int>(spawner->troops.size()) - 1;
      stats->CheckGameOver();
      ASSERT_TRUE(open("HUD/WinPanel"));
    } else {
      stats->TakeDamage(1000);
      ASSERT_TRUE(open("HUD/FailPanel"));
      ASSERT_EQ(game->engine.time().timeScale, 0.f);
    }
    seconds(0.2f);
    click(c.button);
    seconds(1.2f);  // one second of real time, whatever the time scale
    EXPECT_EQ(game->engine.activeSceneIndex(), c.loads);
  }
}

TEST_F(Battle, TheSecondLevelIsItsOwnLevelOfTheFirstWorld) {
  start(2);
  EXPECT_EQ(stats->WorldID, 0);
  EXPECT_EQ(stats->LevelID, 1);
  auto* spawner = game->scene().findFirst<EnemySpawner>();
  ASSERT_TRUE(spawner);
  EXPECT_GE(spawner->troops.size(), 6u);
  EXPECT_GE(spots().size(), 5u);
  // Its HUD is wired to its own level controller.
  tap(*spots()[0]);
  ASSERT_EQ(buildButtons().size(), catalogue().GetLookupTable().size());
  click("HUD/BuildMenu/Panel/Close");
  click("HUD/Controls/SpeedButtons/Faster");
  EXPECT_EQ(text("HUD/Controls/SpeedButtons/Speed"), "x2");
  // Troops walk its own path to its keep: the first enemy that reaches the end hurts the player.
  click("HUD/TopBar/Troops/NextTroopButton");
  bool leaked = false;
  for (int i = 0; i < 2400 && !leaked; ++i) {
    frames(1);
    leaked = log.contains("girdi");
  }
  EXPECT_TRUE(leaked);
  EXPECT_LT(stats->currentHealth, stats->startHealth);
}

}  // namespace

// Every priced control (build buttons, a turret's level-up button, the hero buttons) shows
// whether the coins cover its price, live as they rise and fall: grey background, red price
// and a refused press while they do not. A refused press wobbles the control, plays the
// "cannot afford" sound and spends nothing.
TEST_F(Battle, PricedControlsGreyOutWhileTheCoinsDoNotCoverThemAndRefusePresses) {
  kl::GameObject& spot = *spots().front();
  tap(spot);
  ASSERT_TRUE(open("HUD/BuildMenu"));
  click(*buildButtons()[0]);
  ASSERT_GE(spot.transform().childCount(), 2u);
  TurretAI& built = *spot.child(1)->getComponentInChildren<TurretAI>();
  tap(spot);  // its upgrade/sell menu stays open while the coins change
  kl::GameObject& levelUp = at(spot.path() + "/Menu/Actions/LevelUp");
  ASSERT_TRUE(levelUp.activeInHierarchy());
  kl::GameObject& otherSpot = *spots().back();
  ASSERT_EQ(otherSpot.transform().childCount(), 1u);

  struct Control {
    kl::GameObject* object;
    int price;
  };
  std::vector<Control> controls{{&levelUp, static_cast<int>(TurretBase::LevelUpCost(built.price))}};
  for (const char* hero : {"HUD/Controls/HeroButtons/Rocket", "HUD/Controls/HeroButtons/Arrows"})
    controls.push_back({&at(hero), hud->heroPowers[controls.size() - 1].price});
  const auto buttons = buildButtons();
  for (std::size_t i = 0; i < buttons.size(); ++i) controls.push_back({buttons[i], price(static_cast<int>(i))});

  const auto check = [&](const char* when) {
    for (const Control& c : controls) {
      if (!c.object->activeInHierarchy()) continue;  // a closed menu's buttons wait until it opens
      PriceTag* tag = c.object->getComponent<PriceTag>();
      ASSERT_NE(tag, nullptr) << c.object->path();
      const bool short_ = stats->currentCoin < c.price;
      EXPECT_EQ(tag->price, c.price) << c.object->path();
      EXPECT_EQ(tag->showsUnaffordable(), short_)
          << c.object->path() << " at " << stats->currentCoin << " coins, " << when;
      EXPECT_EQ(c.object->getComponent<kl::Button>()->isHeldBack(), short_) << c.object->path();
      EXPECT_EQ(tag->priceTxt->color == tag->redColor, short_) << c.object->path() << " price colour, " << when;
      ASSERT_TRUE(tag->greySprite) << c.object->path();
      EXPECT_EQ(c.object->getComponent<kl::Image>()->sprite.get() == tag->greySprite.get(), short_)
          << c.object->path() << " background, " << when;
    }
  };
  // Coins fall below each price and rise past it again, one step at a time and all at once.
  std::vector<int> prices;
  for (const Control& c : controls) prices.push_back(c.price);
  std::sort(prices.begin(), prices.end());
  std::vector<int> levels{0, 1000};
  for (int p : prices) levels.insert(levels.end(), {p - 1, p, p + 1});
  levels.insert(levels.end(), {-5, 1000, prices.front() - 1});
  // First with the upgrade/sell menu open, then with the build menu open on another spot.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      tap(otherSpot);
      ASSERT_TRUE(open("HUD/BuildMenu"));
    }
    for (int coins : levels) {
      stats->AddMoney(coins - stats->currentCoin, spot.transform().position());
      frames(1);
      check(("coins set to " + std::to_string(coins)).c_str());
    }
  }
  click("HUD/BuildMenu/Panel/Close");
  tap(spot);

  // A press on a greyed control spends nothing, keeps its menu open, wobbles and sounds.
  ASSERT_LT(stats->currentCoin, controls[0].price);
  const int coins = stats->currentCoin;
  const auto sounds = [&] {
    int n = 0;
    for (kl::AudioSource* a : game->scene().findAll<kl::AudioSource>(true))
      n += a->gameObject().name() == "Cannot Afford Sound";
    return n;
  };
  const int before = sounds();
  const kl::Quat rest = levelUp.transform().localRotation();
  const auto p = game->ui.screenPointOf(levelUp);
  ASSERT_TRUE(p);
  kl::Input& in = game->engine.input();
  in.beginFrame();
  in.touches = {{0, *p, kl::Vec2(0.f), Phase::Began}};
  in.pointerPressed = in.pointerHeld = true;
  in.pointerPosition = *p;
  game->engine.frame(kDt);
  in.beginFrame();
  in.touches[0].phase = Phase::Stationary;
  in.pointerHeld = true;
  game->engine.frame(kDt);
  EXPECT_NE(levelUp.transform().localRotation(), rest) << "the refused control wobbles";
  in.beginFrame();
  in.touches[0].phase = Phase::Ended;
  in.pointerReleased = true;
  in.pointerHeld = false;
  game->engine.frame(kDt);
  EXPECT_EQ(sounds(), before + 1);
  EXPECT_EQ(stats->currentCoin, coins);
  EXPECT_EQ(built.turretLevel, 0);
  EXPECT_TRUE(levelUp.activeInHierarchy()) << "a refused level-up leaves the menu open";
  seconds(0.5f);
  EXPECT_EQ(levelUp.transform().localRotation(), kl::Quat(1, 0, 0, 0)) << "the wobble settles";

  // With the coins back the same press levels the turret up; at the top level there is nothing
  // to pay, so the button never greys out again.
  for (int level = 1; level <= 2; ++level) {
    stats->AddMoney(1000, spot.transform().position());
    tap(spot);
    click(levelUp);
    EXPECT_EQ(built.turretLevel, level);
  }
  stats->AddMoney(-stats->currentCoin, spot.transform().position());
  tap(spot);
  frames(1);
  EXPECT_EQ(levelUp.getComponent<PriceTag>()->price, -1);
  EXPECT_FALSE(levelUp.getComponent<PriceTag>()->showsUnaffordable());
}

// The top bar reads the battle's numbers: the health over its bar (rounded up, so a sliver
// never reads 0) and the troop under way of all troops. A leak flashes the bar and shows the
// health lost at the keep; each troop that starts plays the horn.
TEST_F(Battle, TheTopBarReadsHealthAndTroopsAndALeakShowsAtTheKeep) {
  const int troops = static_cast<int>(game->scene().findFirst<EnemySpawner>()->troops.size());
  EXPECT_EQ(text("HUD/TopBar/Health/Value"), "100");
  EXPECT_EQ(text("HUD/TopBar/Troops/Count"), "TROOP 0/" + std::to_string(troops));
  const auto all = [&](const std::string& name) {
    std::vector<const kl::GameObject*> out;
    game->scene().visit(true, [&](const kl::GameObject& o) {
      if (o.name() == name) out.push_back(&o);
      return true;
    });
    return out;
  };
  const auto named = [&](const std::string& name) { return static_cast<int>(all(name).size()); };
  click("HUD/TopBar/Troops/NextTroopButton");
  frames(1);
  EXPECT_EQ(text("HUD/TopBar/Troops/Count"), "TROOP 1/" + std::to_string(troops));
  EXPECT_EQ(named("Troop Horn"), 1);

  kl::Image& fill = *at("HUD/TopBar/Health/Bar/Fill").getComponent<kl::Image>();
  const kl::Color green = fill.color;
  stats->TakeDamage(7.5f);
  frames(1);
  EXPECT_EQ(text("HUD/TopBar/Health/Value"), "93");
  EXPECT_GT(fill.color.r, green.r + 0.2f) << "the bar flashes red";
  ASSERT_EQ(named("Leak Pop-up"), 1);
  const kl::GameObject* popUp = all("Leak Pop-up").front();
  const auto& path = game->scene().findFirst<EnemySpawner>()->wpMap->GetWayPointList();
  EXPECT_LT(glm::distance(popUp->transform().position(), path.back()->transform().position()), 0.01f);
  EXPECT_EQ(popUp->child(0)->child(1)->getComponent<kl::WorldLabel>()->text, "-7.5");
  seconds(1.f);
  EXPECT_EQ(fill.color, green) << "the flash fades";
  stats->TakeDamage(92.4f);
  frames(1);
  EXPECT_EQ(text("HUD/TopBar/Health/Value"), "1");
}

// A turret shows its level on itself: a band from level 2, spikes from level 3.
TEST_F(Battle, ALevelledTurretGainsParts) {
  kl::GameObject& spot = *spots().front();
  stats->AddMoney(1000, spot.transform().position());
  tap(spot);
  click(*buildButtons()[0]);
  ASSERT_GE(spot.transform().childCount(), 2u);
  kl::GameObject& turret = *spot.child(1);
  frames(1);
  const auto shown = [&](const char* part) { return turret.find(part)->activeSelf(); };
  EXPECT_FALSE(shown("Rank2"));
  EXPECT_FALSE(shown("Rank3"));
  for (int level = 1; level <= 2; ++level) {
    tap(spot);
    click(spot.path() + "/Menu/Actions/LevelUp");
    frames(1);
    EXPECT_TRUE(shown("Rank2")) << level;
    EXPECT_EQ(shown("Rank3"), level == 2);
  }
}
