// The player's aids in level 1 of the shipped content, driven through the real interface
// dispatcher with a finger: a turret's targeting rule chosen on its menu, the range preview of a
// build button held down, and the sale that asks for a second tap.

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/Prefabs.h"
#include "game/battle/WayPointMap.h"
#include "game/controls/buttonCont.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyStats.h"
#include "game/turrets/BuildPreview.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "game/turrets/TurretPrefabs.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 0.05f;
using Phase = kl::Input::Touch::Phase;
using Priority = TurretAI::TargetPriority;

class Aids : public ::testing::Test {
 protected:
  kl::test::TempDir dir;
  std::unique_ptr<kl::test::HeadlessGame> game;
  kl::LogCapture log;
  buttonCont* hud = nullptr;
  GameStatsController* stats = nullptr;

  void start(int language = 0) {
    dir.write("prefs.json", R"({"pauseHelp": 1, "nextTroopHelp": 1, "startingLanguage": 1, "lng": )" +
                                std::to_string(language) + "}");
    game = std::make_unique<kl::test::HeadlessGame>(dir.str());
    ASSERT_TRUE(game->start(1)) << game->problems;
    frames(1);
    hud = game->scene().findFirst<buttonCont>();
    stats = game->scene().findFirst<GameStatsController>();
    ASSERT_TRUE(hud && stats);
    game->scene().findFirst<GameManager>()->timeBetweenSpawns = 1e9f;  // no troop unless a test sends one
  }
  void SetUp() override { start(); }

  void frames(int n) { game->frames(n, kDt); }
  kl::GameObject& at(const std::string& path) { return game->at(path); }
  kl::Vec2 screenOf(const kl::GameObject& o) {
    if (const auto p = game->ui.screenPointOf(o)) return *p;
    const kl::Vec3 s = kl::Camera::main(game->scene())->worldToScreenPoint(o.transform().position());
    return {s.x, s.y};
  }
  // A quick tap: down in one frame, up in the next.
  void touch(kl::Vec2 p) { game->tap(p, kDt); }
  void tap(const kl::GameObject& o) { touch(screenOf(o)); }

  TurretBase& spot(int i) {
    return *at("BuildSpots/BuildSpot" + std::to_string(i) + "/Spot").getComponent<TurretBase>();
  }
  kl::GameObject& menuPart(TurretBase& s, std::initializer_list<std::size_t> path) {
    kl::GameObject* o = s.TBCanvas.get();
    for (std::size_t i : path) o = o ? o->child(i) : nullptr;
    if (!o) throw std::runtime_error("no menu part");
    return *o;
  }
  // Taps the empty spot and taps build button `id`: the turret that stands there then.
  TurretAI& build(TurretBase& s, int id) {
    tap(s.gameObject());
    touch(screenOf(*at("HUD/BuildMenu/Panel/Buttons").child(static_cast<std::size_t>(id))));
    if (!s.CurrentTurret) throw std::runtime_error("nothing was built");
    return *s.CurrentTurret;
  }
  int price(int id) {
    TurretPrefabs& c = game->asset<TurretPrefabs>("assets/turretPrefabs.json");
    return c.GetPrefab(id)->root()->getComponentInChildren<TurretAI>(true)->price;
  }
};

// Enemies of a fixed set, entered in this order: health and the way-point they walk to (a
// higher one is nearer the keep), each standing on the way-point before it.
struct Walker {
  const char* name;
  float health;
  int nextWaypoint;
};
constexpr Walker kSet[] = {{"A", 50, 1}, {"B", 80, 2}, {"C", 20, 1}, {"E", 60, 3}, {"D", 80, 1}};

TEST_F(Aids, EachTargetingRulePicksItsEnemyFromTheSameSet) {
  TurretAI& t = build(spot(1), 0);
  EnemySpawner* spawner = game->scene().findFirst<EnemySpawner>();
  kl::Template* walkerT = spawner->prefabs->GetPrefab(0, EnemyType::walking);
  const auto& path = game->scene().findFirst<WayPointMap>()->GetWayPointList();
  ASSERT_TRUE(walkerT && path.size() >= 4u);
  std::vector<kl::GameObject*> set;
  for (const Walker& w : kSet) {
    const kl::Vec3 p = path[static_cast<std::size_t>(w.nextWaypoint - 1)]->transform().position();
    kl::GameObject& e = game->scene().instantiate(*walkerT, p, kl::Quat(1, 0, 0, 0));
    e.getComponent<EnemyStats>()->health = w.health;
    EnemyAI* ai = e.getComponent<EnemyAI>();
    ai->wayPoints = path;
    ai->nextWaypoint = w.nextWaypoint;
    set.push_back(&e);
  }
  for (kl::GameObject* e : set) t.AddEnemyToList(*e);
  struct Case {
    Priority rule;
    const char* picks;
  };
  // Strongest: B and D have the same health, and B entered first.
  for (const Case& c :
       {Case{Priority::FirstEntered, "A"}, Case{Priority::LastEntered, "D"}, Case{Priority::Strongest, "B"},
        Case{Priority::Weakest, "C"}, Case{Priority::ClosestToKeep, "E"}}) {
    t.target.reset();
    t.SetTargetPriority(c.rule);
    ASSERT_TRUE(t.target) << static_cast<int>(c.rule);
    EXPECT_EQ(t.target.get(), set[static_cast<std::size_t>(std::string("ABCED").find(c.picks))])
        << "rule " << static_cast<int>(c.rule) << " should pick " << c.picks;
  }

  // The default keeps a live target whoever enters; under another rule a newcomer takes over
  // from a live target only when it ranks strictly better, and the loss of the target or a
  // change of rule weighs the whole list again.
  const auto enter = [&](float health) -> kl::GameObject& {
    kl::GameObject& e = game->scene().instantiate(*walkerT, path[0]->transform().position(), kl::Quat(1, 0, 0, 0));
    e.getComponent<EnemyStats>()->health = health;
    t.AddEnemyToList(e);
    return e;
  };
  t.target.reset();
  t.SetTargetPriority(Priority::FirstEntered);
  kl::GameObject& ogre = enter(500);
  EXPECT_EQ(t.target.get(), set[0]);
  t.SetTargetPriority(Priority::Weakest);
  EXPECT_EQ(t.target.get(), set[2]);
  enter(20);  // as weak as C, entered later: C stays
  EXPECT_EQ(t.target.get(), set[2]);
  kl::GameObject& weakling = enter(5);
  EXPECT_EQ(t.target.get(), &weakling);
  t.SetTargetPriority(Priority::Strongest);
  EXPECT_EQ(t.target.get(), &ogre);
  t.RemoveEnemyFromList(ogre);
  EXPECT_EQ(t.target.get(), set[1]);
  t.SetTargetPriority(Priority::LastEntered);
  EXPECT_EQ(t.target.get(), &weakling);
  kl::GameObject& latest = enter(50);
  EXPECT_EQ(t.target.get(), &latest);
  // Back on the default the live target stays.
  t.SetTargetPriority(Priority::FirstEntered);
  EXPECT_EQ(t.target.get(), &latest);
}

TEST_F(Aids, TheTargetingButtonCyclesTheRulesWithIconAndLabelAndALevelUpKeepsIt) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language ? "Turkish" : "English");
    start(language);
    TurretBase& s = spot(1);
    TurretAI& t = build(s, 0);
    kl::GameObject& button = menuPart(s, {0, 3});
    const auto label = [&] { return menuPart(s, {0, 3, 1}).getComponent<kl::Label>()->text; };
    const auto icon = [&] { return menuPart(s, {0, 3, 0}).getComponent<kl::Image>()->sprite.get(); };
    const std::vector<std::string> labels =
        language ? std::vector<std::string>{"İLK", "SON", "GÜÇLÜ", "ZAYIF", "KALEYE YAKIN"}
                 : std::vector<std::string>{"FIRST", "LAST", "STRONG", "WEAK", "NEAR KEEP"};
    tap(s.gameObject());
    ASSERT_TRUE(s.TBCanvas->activeSelf());
    EXPECT_EQ(t.targetPriority, Priority::FirstEntered);
    EXPECT_EQ(label(), labels[0]);
    EXPECT_EQ(icon(), s.priorityIcons[0].get());
    for (int i = 1; i <= 5; ++i) {
      touch(screenOf(button));
      EXPECT_EQ(static_cast<int>(t.targetPriority), i % 5);
      EXPECT_EQ(label(), labels[static_cast<std::size_t>(i % 5)]);
      EXPECT_EQ(icon(), s.priorityIcons[static_cast<std::size_t>(i % 5)].get());
      EXPECT_TRUE(s.TBCanvas->activeSelf()) << "the menu stays open for the next press";
    }
    touch(screenOf(button));
    touch(screenOf(button));
    ASSERT_EQ(t.targetPriority, Priority::Strongest);
    stats->AddMoney(1000, s.transform().position());
    touch(screenOf(menuPart(s, {0, 0})));
    EXPECT_EQ(t.turretLevel, 1);
    EXPECT_EQ(t.targetPriority, Priority::Strongest);
    tap(s.gameObject());
    EXPECT_EQ(label(), labels[2]) << "the reopened menu shows the kept rule";
  }
}

TEST_F(Aids, HoldingABuildButtonPreviewsItsRangeReleasingOnItBuildsAndAwayCancels) {
  TurretBase& s = spot(1);
  kl::GameObject& menu = *s.TBCanvas;
  kl::GameObject& ring = *menu.child(1);
  kl::Label& title = *at("HUD/BuildMenu/Panel/Title").getComponent<kl::Label>();
  BuildPreview& preview = *game->scene().findFirst<BuildPreview>(true);
  const std::string idle = title.text;
  TurretPrefabs& catalogue = game->asset<TurretPrefabs>("assets/turretPrefabs.json");
  const auto ranges = catalogue.GetPrefab(2)->root()->getComponentInChildren<TurretAI>(true)->attackRange;

  // Held past the threshold: the ring of the held turret's first level on the spot, without the
  // menu's buttons, and its numbers in the title; sliding off hides them, coming back shows them.
  tap(s.gameObject());
  kl::GameObject& laserButton = *at("HUD/BuildMenu/Panel/Buttons").child(2);
  const kl::Vec2 on = screenOf(laserButton);
  const kl::Vec2 away = screenOf(s.gameObject());
  kl::Input& in = game->engine.input();
  stats->AddMoney(1000, s.transform().position());  // every button affordable
  frames(1);
  const int coins = stats->currentCoin;
  const auto step = [&](kl::Vec2 p, Phase phase) {
    in.beginFrame();
    in.touches = {{0, p, kl::Vec2(0.f), phase}};
    in.pointerPressed = phase == Phase::Began;
    in.pointerHeld = phase != Phase::Ended;
    in.pointerReleased = phase == Phase::Ended;
    in.pointerPosition = p;
    game->engine.frame(kDt);
  };
  step(on, Phase::Began);
  step(on, Phase::Stationary);
  EXPECT_EQ(preview.previewing(), -1) << "not before the hold threshold";
  EXPECT_FALSE(menu.activeSelf());
  for (int i = 0; i < 5; ++i) step(on, Phase::Stationary);
  EXPECT_EQ(preview.previewing(), 2);
  EXPECT_TRUE(menu.activeInHierarchy());
  EXPECT_FALSE(menu.child(0)->activeSelf());
  EXPECT_EQ(ring.transform().localScale(), kl::Vec3(2 * ranges[0], 3, 2 * ranges[0]));
  EXPECT_EQ(title.text, "LASER · DMG 7 · RATE 4/s · RANGE 6") << "the laser's numbers, as its button shows them";
  step(away, Phase::Moved);
  EXPECT_EQ(preview.previewing(), -1);
  EXPECT_FALSE(menu.activeSelf());
  EXPECT_EQ(title.text, idle);
  step(on, Phase::Moved);
  EXPECT_EQ(preview.previewing(), 2) << "back on the button, still held";
  // Released away: nothing built, no coins spent, the build menu still open.
  step(away, Phase::Moved);
  step(away, Phase::Ended);
  EXPECT_FALSE(s.CurrentTurret);
  EXPECT_EQ(stats->currentCoin, coins);
  EXPECT_FALSE(menu.activeSelf());
  EXPECT_TRUE(menu.child(0)->activeSelf());
  EXPECT_TRUE(at("HUD/BuildMenu").activeSelf());

  // Held and released on the button: built, and the preview gone with the menu.
  ASSERT_GE(coins, price(0));
  step(screenOf(*at("HUD/BuildMenu/Panel/Buttons").child(0)), Phase::Began);
  for (int i = 0; i < 8; ++i) step(screenOf(*at("HUD/BuildMenu/Panel/Buttons").child(0)), Phase::Stationary);
  EXPECT_EQ(preview.previewing(), 0);
  step(screenOf(*at("HUD/BuildMenu/Panel/Buttons").child(0)), Phase::Ended);
  ASSERT_TRUE(s.CurrentTurret);
  EXPECT_EQ(stats->currentCoin, coins - price(0));
  EXPECT_FALSE(at("HUD/BuildMenu").activeSelf());
  EXPECT_EQ(preview.previewing(), -1);
  EXPECT_FALSE(menu.activeSelf());
  EXPECT_EQ(title.text, idle);
  tap(s.gameObject());
  EXPECT_TRUE(menu.child(0)->activeSelf()) << "the built turret's menu has its buttons back";

  // A quick tap (down, up in the next frame) builds at once and never shows a preview.
  TurretBase& other = spot(2);
  stats->AddMoney(1000, other.transform().position());
  tap(other.gameObject());
  kl::GameObject& gun = *at("HUD/BuildMenu/Panel/Buttons").child(0);
  step(screenOf(gun), Phase::Began);
  EXPECT_EQ(preview.previewing(), -1);
  step(screenOf(gun), Phase::Ended);
  EXPECT_TRUE(other.CurrentTurret);
  EXPECT_FALSE(other.TBCanvas->activeSelf());
}

TEST_F(Aids, ASaleTakesASecondTapWithinTwoRealSecondsAndALevelUpOrClosingCallsItOff) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language ? "Turkish" : "English");
    start(language);
    TurretBase& s = spot(1);
    build(s, 0);
    kl::GameObject& sell = menuPart(s, {0, 1});
    kl::Label& confirm = *menuPart(s, {0, 1, 1}).getComponent<kl::Label>();
    const auto sales = [&] {
      int n = 0;
      for (const auto& v : game->silence.voices()) n += v.clipPath == "sounds/sell.wav";
      return n;
    };
    const int coins = stats->currentCoin;

    // First tap: the button asks, with the refund; nothing is paid, the menu stays open.
    tap(s.gameObject());
    touch(screenOf(sell));
    EXPECT_TRUE(s.isSellPending());
    EXPECT_TRUE(s.CurrentTurret);
    EXPECT_EQ(stats->currentCoin, coins);
    EXPECT_TRUE(s.TBCanvas->activeSelf());
    EXPECT_TRUE(confirm.gameObject().activeSelf());
    EXPECT_EQ(confirm.text, std::string(language ? "ONAYLA" : "CONFIRM") + "\n+50");
    EXPECT_FALSE(sell.child(2)->activeSelf()) << "the plain refund gives way to the question";
    EXPECT_EQ(sales(), 0);

    // Unanswered for 2 s of real time it asks no more, also with the game paused.
    hud->speedZero();
    frames(static_cast<int>(1.9f / kDt));
    EXPECT_TRUE(s.isSellPending());
    frames(3);
    EXPECT_FALSE(s.isSellPending());
    EXPECT_FALSE(confirm.gameObject().activeSelf());
    EXPECT_TRUE(sell.child(2)->activeSelf());
    hud->speedUp();

    // A level-up press calls it off: the next tap on sell asks again, it does not sell.
    touch(screenOf(sell));
    ASSERT_TRUE(s.isSellPending());
    stats->AddMoney(1000, s.transform().position());
    touch(screenOf(menuPart(s, {0, 0})));
    EXPECT_FALSE(s.isSellPending());
    EXPECT_TRUE(s.CurrentTurret);
    tap(s.gameObject());
    touch(screenOf(sell));
    EXPECT_TRUE(s.CurrentTurret);
    EXPECT_TRUE(s.isSellPending());
    // So does closing the menu with a tap on open ground.
    const auto& path = game->scene().findFirst<WayPointMap>()->GetWayPointList();
    touch(screenOf(*path[2]));
    EXPECT_FALSE(s.TBCanvas->activeSelf());
    EXPECT_FALSE(s.isSellPending());

    // Two taps in time sell: the refund, the sound, an empty spot.
    tap(s.gameObject());
    const int before = stats->currentCoin;
    touch(screenOf(sell));
    frames(10);
    touch(screenOf(sell));
    EXPECT_FALSE(s.CurrentTurret);
    EXPECT_EQ(stats->currentCoin, before + 50);
    EXPECT_EQ(sales(), 1);
    EXPECT_FALSE(s.TBCanvas->activeSelf());
    EXPECT_FALSE(s.isSellPending());
  }
}

}  // namespace
