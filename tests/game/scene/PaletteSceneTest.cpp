// The colour-blind palette on the shipped content: every coloured cue of a battle takes its
// role's colour in each palette, with its shape cue beside it; the menu's switch repaints at
// once and is stored with the preferences; the palette's pairs stay apart under simulated
// protanopia, deuteranopia and tritanopia.

#include "engine/core/Template.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/battle/GameStatsController.h"
#include "game/common/Palette.h"
#include "game/common/PaletteColor.h"
#include "game/controls/PriceTag.h"
#include "game/controls/buttonCont.h"
#include "game/profile/PaletteSwitch.h"
#include "game/turrets/TurretBase.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"
#include "tools/colourvision/ColourVision.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

constexpr float kDt = 0.05f;
const char* const kPalette = "assets/palette.json";

class PaletteScene : public ::testing::Test {
 protected:
  kl::test::TempDir dir;
  std::unique_ptr<kl::test::HeadlessGame> game;

  // Starts build scene `scene` with the preferences file holding `prefs` (tips already seen).
  void start(int scene, const std::string& prefs) {
    game.reset();
    dir.write("prefs.json", prefs);
    game = std::make_unique<kl::test::HeadlessGame>(dir.str());
    ASSERT_TRUE(game->start(scene)) << game->problems;
    frames(1);
  }
  void startWithChoice(int scene, int choice) {
    start(scene, R"({"startingLanguage": 1, "help1": 1, "help2": 1, "help3": 1, "pauseHelp": 1,
                    "nextTroopHelp": 1, "palette": )" +
                     std::to_string(choice) + "}");
  }
  void frames(int n) { game->frames(n, kDt); }
  kl::GameObject& at(const std::string& path) { return game->at(path); }
  const Palette& palette() { return game->asset<Palette>(kPalette); }
  kl::Color role(const std::string& name, int choice) {
    const Palette::Role* r = palette().find(name);
    if (!r) throw std::runtime_error("no role " + name);
    return choice == Palette::ColourBlind ? r->colourBlind : r->standard;
  }
  static kl::Color graphic(const kl::GameObject& o) { return o.getComponent<kl::Graphic>()->color; }
  static kl::Color mesh(const kl::GameObject& o) { return o.getComponent<kl::MeshRenderer>()->color; }
  kl::GameObject& spawn(const std::string& templatePath) {
    kl::ContentErrors errors;
    kl::Template* t = game->content.templateAt(templatePath, errors);
    if (!t) throw std::runtime_error("no template " + templatePath);
    return game->scene().instantiate(*t, kl::Vec3(0, 0, 0), kl::Quat(1, 0, 0, 0));
  }
};

float distance(kl::Color a, kl::Color b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); }

// The battle's cues, in both palettes: bars, enemy bodies and kind marks, prices, counter cells
// and the leak flash.
TEST_F(PaletteScene, EveryColouredCueOfABattleTakesItsRoleInEachPalette) {
  struct Kind {
    const char* templatePath;
    const char* bodyRole;
    const char* mark;  // the kind's mark beside its health bar
  };
  const Kind kinds[] = {
      {"templates/enemies/world0/walking.json", "walkerBody", "\u25cf"},
      {"templates/enemies/world0/shieldedWalking.json", "shieldedWalkerBody", "\u25a0"},
      {"templates/enemies/world0/riding.json", "riderBody", "\u25b2"},
      {"templates/enemies/world0/shieldedRiding.json", "shieldedRiderBody", "\u25c6"},
      {"templates/enemies/world0/monster.json", "monsterBody", "\u2605"},
      {"templates/enemies/world1/walking.json", "walkerBodyDesert", "\u25cf"},
      {"templates/enemies/world1/shieldedWalking.json", "shieldedWalkerBodyDesert", "\u25a0"},
      {"templates/enemies/world1/riding.json", "riderBodyDesert", "\u25b2"},
      {"templates/enemies/world1/shieldedRiding.json", "shieldedRiderBodyDesert", "\u25c6"},
      {"templates/enemies/world1/monster.json", "monsterBodyDesert", "\u2605"},
  };
  for (int choice : {Palette::Standard, Palette::ColourBlind}) {
    SCOPED_TRACE(choice == Palette::ColourBlind ? "colour-blind palette" : "standard palette");
    startWithChoice(1, choice);
    const bool cb = choice == Palette::ColourBlind;

    // The player's health bar: fill and back, quarter notches only in the colour-blind palette.
    EXPECT_EQ(graphic(at("HUD/TopBar/Health/Bar/Fill")), role("healthFill", choice));
    EXPECT_EQ(graphic(at("HUD/TopBar/Health/Bar")), role("healthBack", choice));
    EXPECT_EQ(at("HUD/TopBar/Health/Bar/Notches").activeSelf(), cb);

    // Enemies: the kind's body colour on every part that carries it, the bar, the kind mark.
    for (const Kind& k : kinds) {
      SCOPED_TRACE(k.templatePath);
      kl::GameObject& enemy = spawn(k.templatePath);
      int painted = 0;
      for (PaletteColor* p : enemy.getComponentsInChildren<PaletteColor>(true))
        if (p->role == k.bodyRole) {
          EXPECT_EQ(mesh(p->gameObject()), role(k.bodyRole, choice)) << p->gameObject().path();
          ++painted;
        }
      EXPECT_GE(painted, 1);
      kl::GameObject& bar = *enemy.find("HealthBar");
      EXPECT_EQ(graphic(*bar.find("Back/Fill")), role("enemyHealthFill", choice));
      EXPECT_EQ(graphic(*bar.find("Back")), role("healthBack", choice));
      EXPECT_EQ(bar.find("Back/Notches")->activeSelf(), cb);
      kl::GameObject& mark = *bar.find("Kind");
      EXPECT_EQ(mark.activeSelf(), cb);
      EXPECT_EQ(mark.getComponent<kl::Label>()->text, k.mark);
    }

    // Priced controls: out of reach they show the role's price colour and a lock in both
    // palettes; within reach the build and hero buttons' price is the coin colour, the
    // level-up price keeps its own, and no lock.
    GameStatsController& stats = *game->scene().findFirst<GameStatsController>();
    buttonCont& hud = *game->scene().findFirst<buttonCont>();
    kl::GameObject& spot = *game->scene().findWithTag("spawnweapon");
    hud.SetHelpTurretBase(spot);
    hud.CreateTurret(0);
    frames(1);
    // The authored colour, read while the spot's menu is still closed.
    const kl::Color levelUpPrice =
        at(spot.path() + "/Menu/Actions/LevelUp/Price/Text").getComponent<kl::Label>()->color;
    spot.getComponent<TurretBase>()->EnableTBCanvas(true);
    hud.CreativeModeOnOff(true);
    for (int coins : {0, 100000}) {
      stats.AddMoney(coins - stats.currentCoin, kl::Vec3(0));
      frames(1);
      int tags = 0;
      for (PriceTag* tag : game->scene().findAll<PriceTag>()) {
        if (tag->price < 0) continue;
        SCOPED_TRACE(tag->gameObject().path() + " at " + std::to_string(coins) + " coins");
        ++tags;
        ASSERT_TRUE(tag->lockMark);
        EXPECT_EQ(tag->lockMark->activeSelf(), coins == 0);
        if (coins == 0) {
          EXPECT_EQ(tag->priceTxt->color, role("unaffordablePrice", choice));
        } else {
          const bool levelUp = tag->gameObject().name() == "LevelUp";
          EXPECT_EQ(tag->priceTxt->color, levelUp ? levelUpPrice : role("price", choice));
        }
      }
      EXPECT_GE(tags, 7) << "four build buttons, two hero buttons and a level-up button";
    }
    hud.CreativeModeOnOff(false);

    // The enemy-counter panel: cells and column headers in the bonus and malus roles, arrows.
    hud.GetEnemyCounterInfo();
    EXPECT_EQ(graphic(at("HUD/EnemyCounter/Panel/BonusHeader")), role("bonusCell", choice));
    EXPECT_EQ(graphic(at("HUD/EnemyCounter/Panel/MalusHeader")), role("malusCell", choice));
    kl::GameObject& content = at("HUD/EnemyCounter/Panel/Content");
    int cells = 0;
    for (std::size_t r = 0; r < content.transform().childCount(); ++r)
      for (int column : {1, 2}) {
        kl::GameObject& holder = *content.child(r)->child(column);
        for (std::size_t i = 0; i < holder.transform().childCount(); ++i, ++cells) {
          kl::GameObject& cell = *holder.child(i);
          EXPECT_EQ(graphic(cell), role(column == 1 ? "bonusCell" : "malusCell", choice));
          EXPECT_EQ(cell.child(2)->getComponent<kl::Label>()->text, column == 1 ? "\u25b2" : "\u25bc");
        }
      }
    EXPECT_GT(cells, 8);
    hud.GetEnemyCounterInfo();

    // A leak flashes the bar towards the palette's flash colour and back.
    kl::Image& fill = *at("HUD/TopBar/Health/Bar/Fill").getComponent<kl::Image>();
    const kl::Color rest = fill.color;
    stats.TakeDamage(5.f);
    frames(1);
    EXPECT_LT(distance(fill.color, role("leakFlash", choice)), 0.5f * distance(rest, role("leakFlash", choice)));
    frames(30);
    EXPECT_EQ(fill.color, rest);
  }
}

// The two palettes differ in every role a colour-blind player must read apart from another,
// or the switch would change nothing there.
TEST_F(PaletteScene, ThePalettesDifferWhereTheStandardOneFailsItsPairs) {
  startWithChoice(1, 0);
  using colourvision::Rgb;
  const auto rgb = [](kl::Color c) {
    return Rgb{static_cast<std::uint8_t>(std::lround(c.r * 255)), static_cast<std::uint8_t>(std::lround(c.g * 255)),
               static_cast<std::uint8_t>(std::lround(c.b * 255))};
  };
  const Palette& p = palette();
  ASSERT_FALSE(p.apart.empty());
  for (const Palette::Pair& pair : p.apart) {
    const Palette::Role* a = p.find(pair.a);
    const Palette::Role* b = p.find(pair.b);
    ASSERT_TRUE(a && b) << pair.a << " / " << pair.b;
    for (colourvision::Deficiency d : colourvision::kDeficiencies) {
      const double standard = colourvision::seenApart(rgb(a->standard), rgb(b->standard), d);
      const double cb = colourvision::seenApart(rgb(a->colourBlind), rgb(b->colourBlind), d);
      EXPECT_GE(cb, p.apartAtLeast) << pair.a << " / " << pair.b << " under " << colourvision::name(d);
      if (standard < p.apartAtLeast) {
        EXPECT_TRUE(a->standard != a->colourBlind || b->standard != b->colourBlind) << pair.a << " / " << pair.b;
      }
    }
  }
}

// The switch in the menu's settings: repaints the menu's walkers and its own look in the frame
// of the press, stores the choice, and the next battle starts in it.
TEST_F(PaletteScene, TheMenuSwitchRepaintsAtOnceAndTheBattleFollows) {
  startWithChoice(0, 0);
  const std::string sw = "Menu/Views/Settings/Panel/Colours/Switch";
  std::vector<PaletteColor*> bodies;
  for (PaletteColor* p : game->scene().findAll<PaletteColor>(true))
    if (p->role == "walkerBody") bodies.push_back(p);
  ASSERT_FALSE(bodies.empty()) << "the menu's walkers";
  PaletteSwitch& toggle = *game->scene().findFirst<PaletteSwitch>();
  for (int expected : {Palette::ColourBlind, Palette::Standard, Palette::ColourBlind}) {
    toggle.TogglePalette();  // no frame in between: at once
    EXPECT_EQ(game->preferences.getInt("palette", -1), expected);
    for (PaletteColor* p : bodies) EXPECT_EQ(mesh(p->gameObject()), role("walkerBody", expected));
    EXPECT_EQ(at(sw + "/On").activeSelf(), expected == Palette::ColourBlind);
    EXPECT_EQ(at(sw + "/Selected").activeSelf(), expected == Palette::ColourBlind);
    EXPECT_EQ(at(sw + "/Off").activeSelf(), expected == Palette::Standard);
  }
  // The preferences file on disk holds it: a new run's battle starts colour-blind.
  game.reset();
  game = std::make_unique<kl::test::HeadlessGame>(dir.str());
  ASSERT_TRUE(game->start(1)) << game->problems;
  frames(1);
  EXPECT_EQ(graphic(at("HUD/TopBar/Health/Bar/Fill")), role("healthFill", Palette::ColourBlind));

  // A switch during a battle repaints price tags that are out of reach at once too.
  GameStatsController& stats = *game->scene().findFirst<GameStatsController>();
  stats.AddMoney(-stats.currentCoin, kl::Vec3(0));
  frames(1);
  PriceTag& rocket = *at("HUD/Controls/HeroButtons/Rocket").getComponent<PriceTag>();
  ASSERT_TRUE(rocket.showsUnaffordable());
  Palette::store(rocket, Palette::Standard);
  EXPECT_EQ(rocket.priceTxt->color, role("unaffordablePrice", Palette::Standard));
  EXPECT_EQ(graphic(at("HUD/TopBar/Health/Bar/Fill")), role("healthFill", Palette::Standard));
}

// A stored choice the store cannot give as 0 or 1 reads like the language does: the nearest
// palette for an out-of-range integer, the standard one for anything that is not an integer.
TEST_F(PaletteScene, DamagedOrOutOfRangeStoredChoicesReadAsAPalette) {
  const struct {
    const char* stored;
    int expected;
  } cases[] = {{"0", 0}, {"1", 1}, {"7", 1}, {"-3", 0}, {"\"1\"", 0}, {"1.0", 0}, {"null", 0}, {"[1]", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    start(1, std::string(R"({"pauseHelp": 1, "nextTroopHelp": 1, "palette": )") + c.stored + "}");
    EXPECT_EQ(graphic(at("HUD/TopBar/Health/Bar/Fill")), role("healthFill", c.expected));
    EXPECT_EQ(Palette::stored(*game->scene().findFirst<buttonCont>()), c.expected);
  }
  // A damaged file: defaults (standard), the file kept aside.
  start(1, R"({"palette": 1,)");
  EXPECT_EQ(graphic(at("HUD/TopBar/Health/Bar/Fill")), role("healthFill", Palette::Standard));
}

// Every role content or code names is one the palette has (a typo would paint nothing).
TEST_F(PaletteScene, EveryRoleNamedInContentIsInThePalette) {
  startWithChoice(1, 0);
  std::set<std::string> named{"bonusCell", "malusCell"};  // the enemy-counter cells, set by code
  const auto visit = [&](const nlohmann::json& j, auto&& self) -> void {
    if (j.is_object()) {
      const std::string type = j.value("type", "");
      if (type == "PaletteColor" && j.contains("role")) named.insert(j["role"].get<std::string>());
      for (const char* key : {"priceRole", "greyRole", "redRole", "flashRole"})
        if ((type == "PriceTag" || type == "HudReadout") && j.contains(key)) named.insert(j[key].get<std::string>());
      for (const auto& [k, v] : j.items()) self(v, self);
    } else if (j.is_array()) {
      for (const auto& v : j) self(v, self);
    }
  };
  for (const auto& e : std::filesystem::recursive_directory_iterator(KL_SOURCE_DIR "/content"))
    if (e.path().extension() == ".json") {
      std::ifstream in(e.path());
      visit(nlohmann::json::parse(in), visit);
    }
  for (const char* code : {"price", "unaffordable", "unaffordablePrice", "leakFlash"}) named.insert(code);
  named.erase("");
  for (const std::string& n : named) EXPECT_TRUE(palette().find(n)) << n;
  EXPECT_GT(named.size(), 15u);
}

}  // namespace
