// The shipped turret store, played headless with fingers through the real interface dispatcher:
// its cards, the statistics of every kind, buying a skin with gems, the skin in the build menu
// and on the built turret of every level, and what the gems of the campaign buy.

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/battle/GameStatsController.h"
#include "game/menu/TurretStore.h"
#include "game/profile/Worlds.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretPrefabs.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 0.05f;

class StoreScene : public ::testing::Test {
 protected:
  kl::test::TempDir dir;
  std::unique_ptr<kl::test::HeadlessGame> game;
  kl::LogCapture log;
  TurretStore* store = nullptr;

  // The menu with `gems`, the first-time battle prompts already seen; then the store view.
  void start(int gems) {
    dir.write(
        "prefs.json",
        R"({"pauseHelp": 1, "nextTroopHelp": 1, "startingLanguage": 1, "help1": 1, "help2": 1, "help3": 1, "diamond": )" +
            std::to_string(gems) + "}");
    game = std::make_unique<kl::test::HeadlessGame>(dir.str());
    ASSERT_TRUE(game->start(0)) << game->problems;
    frames(2);
    click("Menu/Views/Buttons/StoreButton");
    frames(25);  // the camera's glide and the store panel's refresh
    store = game->scene().findFirst<TurretStore>();
    ASSERT_TRUE(store);
  }
  void frames(int n) { game->frames(n, kDt); }
  kl::GameObject& at(const std::string& path) { return game->at(path); }
  std::string text(const std::string& path) { return at(path).getComponent<kl::Label>()->text; }
  bool open(const std::string& path) { return at(path).activeInHierarchy(); }
  kl::Vec2 screenPoint(kl::GameObject& o) { return game->uiPoint(o); }
  void down(kl::Vec2 p) { game->fingerDown(p, kDt); }
  void up() { game->fingerUp(kDt); }
  void click(kl::GameObject& o) {
    down(screenPoint(o));
    up();
  }
  void click(const std::string& path) { click(at(path)); }
  kl::GameObject& card(int i) { return *at("Menu/Views/Store/Cards").child(static_cast<std::size_t>(i)); }
  void clickCard(int i) { click(*card(i).getComponent<CardCs>()->buttonHolder()); }
  TurretBought& bought() { return game->asset<TurretBought>("assets/turretBought.json"); }
};

TEST_F(StoreScene, OneCardPerKindAndSkinWithItsPictureAndPrice) {
  start(0);
  const char* kinds[] = {"gun", "twin", "laser", "mortar"};
  const char* prices[] = {"Owned", "20", "45", "Owned", "30", "55", "Owned", "40", "70", "Owned", "30", "60"};
  ASSERT_EQ(at("Menu/Views/Store/Cards").transform().childCount(), 12u);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const CardCs* c = card(i).getComponent<CardCs>();
    const std::string look = i % 3 == 0 ? "" : "_skin" + std::to_string(i % 3 - 1);
    EXPECT_EQ(c->image->sprite->path(), std::string("sprites/turret_") + kinds[i / 3] + look + ".png");
    EXPECT_EQ(c->txtPrice->text, prices[i]);
    EXPECT_EQ(c->gemIcon->activeSelf(), i % 3 != 0);
    EXPECT_FALSE(c->marker()->activeSelf());
  }
  EXPECT_FALSE(at("Menu/Views/Store/Controls/Buy").getComponent<kl::Button>()->interactable);
}

TEST_F(StoreScene, HoldingACardShowsItsKindsDamagePerSecondAndRangeAboveIt) {
  start(0);
  struct Case {
    int card;
    const char* sprite;
    const char* dps;
    const char* range;
  } cases[] = {
      {0, "sprites/turret_gun.png", "18.67\n32.31\n52.73", "5.0\n5.5\n6.2"},
      {2, "sprites/turret_gun.png", "18.67\n32.31\n52.73", "5.0\n5.5\n6.2"},  // a skin: the base's numbers
      {3, "sprites/turret_twin.png", "25.00\n38.24\n60.71", "4.5\n5.0\n5.6"},
      {7, "sprites/turret_laser.png", "28.00\n45.45\n70.00", "6.0\n6.6\n7.2"},
      {11, "sprites/turret_mortar.png", "18.18\n29.00\n44.12", "7.0\n8.0\n9.0"},
  };
  kl::GameObject& detail = at("Menu/Views/Store/Detail");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    kl::GameObject& button = *card(c.card).getComponent<CardCs>()->buttonHolder();
    down(screenPoint(button));
    frames(2);  // held
    ASSERT_TRUE(detail.activeInHierarchy());
    EXPECT_EQ(text("Menu/Views/Store/Detail/Dps"), c.dps);
    EXPECT_EQ(text("Menu/Views/Store/Detail/Range"), c.range);
    EXPECT_EQ(at("Menu/Views/Store/Detail/Picture").getComponent<kl::Image>()->sprite->path(), c.sprite);
    // Over the held card (as far as the screen allows), above the card strip.
    const kl::Box box = detail.getComponent<kl::Rect>()->screenBox();
    const float cardX = screenPoint(button).x;
    EXPECT_TRUE(std::abs(box.center().x - cardX) < 1 || box.min.x < 1 || box.max().x > game->ui.screenSize().x - 1)
        << box.center().x << " vs " << cardX;
    EXPECT_GE(box.min.y, at("Menu/Views/Store/Cards").getComponent<kl::Rect>()->screenBox().max().y);
    EXPECT_GE(box.min.x, 0);
    EXPECT_LE(box.max().x, game->ui.screenSize().x);
    up();  // the finger lifts: the pop-up goes
    EXPECT_FALSE(detail.activeInHierarchy());
  }
}

// A skin bought in the store is what the build menu shows and builds, in every level.
TEST_F(StoreScene, ABoughtSkinIsShownAndBuiltInEveryLevel) {
  start(25);
  clickCard(1);  // the gold gun: 20 gems
  kl::GameObject* preview = store->currentTurret.get();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->name(), "Gun Turret (Gold)");
  EXPECT_EQ(preview->parent(), &at("StoreDisplay"));
  EXPECT_FLOAT_EQ(at("StoreDisplay/RangeRing").transform().localScale().x, 10);  // range 5
  EXPECT_EQ(bought().GetSelectedID(0), -1);                                      // not owned: the battle look stays
  click("Menu/Views/Store/Controls/Level/Up");
  EXPECT_EQ(text("Menu/Views/Store/Controls/Level/Number"), "2");
  EXPECT_FLOAT_EQ(at("StoreDisplay/RangeRing").transform().localScale().x, 11);
  click("Menu/Views/Store/Controls/Buy");
  EXPECT_TRUE(log.contains("trying to buy :(0.0, 0.0)"));
  ASSERT_TRUE(open("Menu/Views/Store/Confirm"));
  EXPECT_EQ(text("Menu/Views/Store/Confirm/Panel/Buttons/Gems/Price"), "20");
  const auto ownership = dir.path() / "Progress_2.pso";  // the persister's file of TurretBought
  EXPECT_FALSE(std::filesystem::exists(ownership));      // nothing saved yet
  click("Menu/Views/Store/Confirm/Panel/Buttons/Gems");
  EXPECT_FALSE(open("Menu/Views/Store/Confirm"));
  // Saved at once, like the gems it cost: a game killed now keeps the skin it paid for.
  std::ifstream file(ownership, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(R"({"id":0,"selectedSkinID":0,"turretX":[{"id":0,"isBought":true})"), std::string::npos)
      << bytes;
  EXPECT_EQ(text("Menu/Views/TopBar/Gems/Amount"), "5");
  EXPECT_EQ(game->preferences.getInt("diamond", -1), 5);
  EXPECT_EQ(card(1).getComponent<CardCs>()->txtPrice->text, "Owned");
  EXPECT_FALSE(at("Menu/Views/Store/Controls/Buy").getComponent<kl::Button>()->interactable);
  EXPECT_TRUE(bought().CheckTurret({0, 0}));
  EXPECT_EQ(bought().GetSelectedID(0), 0);
  // The crimson gun (45) is out of reach: the gem button is off and nothing is paid.
  clickCard(2);
  click("Menu/Views/Store/Controls/Buy");
  EXPECT_FALSE(at("Menu/Views/Store/Confirm/Panel/Buttons/Gems").getComponent<kl::Button>()->interactable);
  click("Menu/Views/Store/Confirm/Panel/Buttons/Back");
  EXPECT_FALSE(open("Menu/Views/Store/Confirm"));
  EXPECT_EQ(game->preferences.getInt("diamond", -1), 5);
  EXPECT_EQ(bought().GetSelectedID(0), 0);  // viewing an unowned skin keeps the bought one

  TurretPrefabs& catalogue = game->asset<TurretPrefabs>("assets/turretPrefabs.json");
  for (int level : {1, 2}) {
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_TRUE(game->engine.loadSceneNow(level));
    frames(2);
    kl::GameObject* spot = game->scene().findAllWithTag("spawnweapon").front();
    const kl::Vec3 s = kl::Camera::main(game->scene())->worldToScreenPoint(spot->transform().position());
    down(kl::Vec2(s.x, s.y));
    up();
    ASSERT_TRUE(open("HUD/BuildMenu"));
    kl::GameObject& gunButton = *at("HUD/BuildMenu/Panel/Buttons").child(0);
    EXPECT_EQ(gunButton.child(0)->child(0)->getComponent<kl::Image>()->sprite->path(), "sprites/turret_gun_skin0.png");
    EXPECT_EQ(at("HUD/BuildMenu/Panel/Buttons").child(1)->child(0)->child(0)->getComponent<kl::Image>()->sprite->path(),
              "sprites/turret_twin.png");
    click(gunButton);
    ASSERT_EQ(spot->transform().childCount(), 2u);  // its menu and the turret
    kl::GameObject& built = *spot->child(1);
    EXPECT_EQ(built.name(), "Gun Turret (Gold)");
    EXPECT_EQ(built.child(0)->child(0)->getComponent<kl::MeshRenderer>()->material.get(),
              catalogue.turretPrefabs[0].turretX[0].turretSkinMat.get());
  }
}

TEST_F(StoreScene, TheGemsOfThreeStarringWorldZeroBuyAboutHalfTheSkins) {
  kl::test::HeadlessGame g(dir.str());
  ASSERT_TRUE(g.start(1)) << g.problems;
  g.frame(kDt);
  const int winPrize = g.scene().findFirst<GameStatsController>()->winPrize;
  const int gems = g.asset<Worlds>("assets/worlds.json").GetWorldLenght(0) * 3 * winPrize;
  std::vector<int> prices;
  for (const auto& r : g.asset<TurretPrefabs>("assets/turretPrefabs.json").turretPrefabs)
    for (const auto& s : r.turretX) prices.push_back(s.diamondPrice);
  std::sort(prices.begin(), prices.end());
  int spent = 0, bought = 0;
  for (int p : prices)
    if (spent + p <= gems) {
      spent += p;
      ++bought;
    }
  EXPECT_GE(bought * 8, static_cast<int>(prices.size()) * 3) << gems << " gems";  // at least 3/8
  EXPECT_LE(bought * 8, static_cast<int>(prices.size()) * 5) << gems << " gems";  // at most 5/8
  // The three stars of level 1 alone buy the cheapest skin.
  EXPECT_GE(3 * winPrize, prices.front());
}

}  // namespace
