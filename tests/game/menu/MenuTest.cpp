// The main menu's rules, on small scenes made in code: which levels are open, the scene index
// rule, world browsing, the panels of each view, the store refresh, the star row and the load.

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/menu/MMButtonCont.h"
#include "game/profile/levelHandler.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::test::GameWorld;

// The worlds a Worlds asset lists, owned here.
struct Campaign {
  std::vector<std::unique_ptr<World>> owned;
  Worlds worlds;
  explicit Campaign(std::vector<std::vector<int>> stars) {
    for (auto& s : stars) {
      owned.push_back(std::make_unique<World>());
      owned.back()->worldLevels = s;
      worlds.worldsArray.push_back(owned.back().get());
    }
  }
};

TEST(Menu, LevelsOpenUpToTheLevelToPlayNext) {
  struct Case {
    std::vector<std::vector<int>> stars;
    std::vector<std::vector<bool>> open;  // per world, per level
  } cases[] = {
      {{{3, 2, 0, 0}, {0, 0}}, {{true, true, true, false}, {false, false}}},
      {{{1, 3, 2}, {0, 0, 0}}, {{true, true, true}, {true, false, false}}},
      {{{0, 0}, {0}}, {{true, false}, {false}}},
      {{{3, 0, 2}, {0}}, {{true, true, false}, {false}}},  // a won level past the first gap stays closed
      {{{3, 3}, {2, 1}}, {{true, true}, {true, true}}},    // everything won: all open
  };
  for (const Case& c : cases) {
    Campaign camp(c.stars);
    const kl::Vec2 last = camp.worlds.GetLastLevel();
    for (std::size_t w = 0; w < c.open.size(); ++w)
      for (std::size_t l = 0; l < c.open[w].size(); ++l)
        EXPECT_EQ(MMButtonCont::isOpen(last, int(w), int(l)), c.open[w][l])
            << "world " << w << " level " << l << " with " << c.stars[0].size() << " levels in world 0";
  }
}

TEST(Menu, SceneBuildIndexCountsTheLevelsOfEarlierWorlds) {
  Campaign camp({std::vector<int>(10), std::vector<int>(12), std::vector<int>(4)});
  MMButtonCont menu;
  menu.world = &camp.worlds;
  struct Case {
    int start, world, level, index;
  } cases[] = {{1, 0, 0, 1}, {1, 0, 9, 10}, {1, 1, 0, 11}, {1, 2, 3, 26}, {3, 1, 2, 15}};
  for (const Case& c : cases) {
    menu.startingSceneNumber = c.start;
    EXPECT_EQ(menu.GetSceneBuildIndex(c.world, c.level), c.index) << c.world << "/" << c.level;
  }
}

// A menu controller over a campaign, with its panels, world panels and views, in a menu scene.
struct Menu {
  GameWorld w{0};
  Campaign camp;
  MMButtonCont* menu = nullptr;
  kl::GameObject* panels[6] = {};  // buttons, top, level selection, confirmation, store, settings
  kl::GameObject* locked = nullptr;
  kl::VirtualCamera* cams[4] = {};

  explicit Menu(std::vector<std::vector<int>> stars) : camp(std::move(stars)) {
    kl::Scene& s = w.scene();
    kl::GameObject& holder = s.createObject("Worlds");
    for (std::size_t k = 0; k < camp.owned.size(); ++k) s.createObject("World" + std::to_string(k), &holder);
    const char* names[6] = {"Buttons", "Top", "LevelSelect", "Confirm", "Store", "Settings"};
    for (int k = 0; k < 6; ++k) panels[k] = &s.createObject(names[k]);
    locked = &s.createObject("Locked");
    for (int k = 0; k < 4; ++k) cams[k] = &s.createObject("Cam" + std::to_string(k)).addComponent<kl::VirtualCamera>();
    kl::GameObject& o = s.createObject("Menu");
    o.setActive(false);
    menu = &o.addComponent<MMButtonCont>();
    menu->world = &camp.worlds;
    menu->worldsHolder = &holder;
    menu->buttonsPanel = panels[0];
    menu->topPanel = panels[1];
    menu->levelSelectPanel = panels[2];
    menu->levelConfirmPanel = panels[3];
    menu->storePanel = panels[4];
    menu->settingsPanel = panels[5];
    menu->lockedWorldPanel = locked;
    menu->mainCamera = cams[0];
    menu->storeCamera = cams[1];
    menu->levelSelectCamera = cams[2];
    menu->settingsCamera = cams[3];
    o.setActive(true);
    w.frames(1);
  }
  // Which world panels are shown, as a string of 0/1.
  std::string shown() const {
    std::string s;
    for (const auto& p : menu->Worlds) s += p->activeSelf() ? '1' : '0';
    return s;
  }
};

TEST(Menu, StartsOnTheWorldOfTheLevelToPlayNext) {
  struct Case {
    std::vector<std::vector<int>> stars;
    std::string shown;
  } cases[] = {{{{3, 2, 0}, {0, 0}}, "10"}, {{{3, 3, 1}, {0, 0, 0}}, "01"}, {{{0}, {0}, {0}}, "100"}};
  for (const Case& c : cases) {
    Menu m(c.stars);
    EXPECT_EQ(m.shown(), c.shown);
    EXPECT_FALSE(m.locked->activeSelf());
    EXPECT_TRUE(m.panels[0]->activeSelf() && m.panels[1]->activeSelf());
    EXPECT_FALSE(m.panels[2]->activeSelf());
  }
}

TEST(Menu, BrowsingWorldsShowsTheLockedPanelPastTheOpenOnesAndLogsTheWorld) {
  Menu m({{3, 0}, {0, 0}, {0}, {0}});
  kl::LogCapture log;
  struct Step {
    bool next;
    std::string shown;
    bool locked;
  } steps[] = {
      {true, "0100", true},                            // past the open world: locked
      {true, "0010", true},                            // and the one after it, also locked
      {false, "0100", false},                          // going back never shows the lock, although world 1 is closed
      {false, "1000", false}, {false, "1000", false},  // at world 0: no change
      {true, "0100", true},   {true, "0010", true},
      {true, "0001", true},   {true, "0001", true},  // at the last world: no change
  };
  std::vector<std::string> expectedLog;
  for (const Step& s : steps) {
    m.menu->LevelWorldSelection(s.next);
    EXPECT_EQ(m.shown(), s.shown);
    EXPECT_EQ(m.locked->activeSelf(), s.locked) << s.shown;
    expectedLog.push_back(std::to_string(m.menu->currentWorld));
  }
  EXPECT_EQ(log.lines(), expectedLog);
  EXPECT_EQ(expectedLog.front(), "1");
}

TEST(Menu, NextWorldIsOpenUpToTheWorldOfTheLevelToPlayNext) {
  Menu m({{3, 3}, {2, 1}, {0, 0}});
  EXPECT_EQ(m.shown(), "001");
  m.menu->LevelWorldSelection(false);
  m.menu->LevelWorldSelection(false);
  m.menu->LevelWorldSelection(true);
  EXPECT_EQ(m.shown(), "010");
  EXPECT_FALSE(m.locked->activeSelf());
}

TEST(Menu, MenuSetUIShowsEachViewsPanels) {
  // buttons, top, level selection, confirmation, store, settings; -1: left as it was
  struct Case {
    int id;
    int expected[6];
  } cases[] = {
      {0, {1, 1, 0, 0, 0, 0}},       {1, {0, 1, 0, 0, 1, 0}} /* the store panel by the refresh, at once */,
      {2, {0, 1, 1, 0, 0, 0}},       {3, {0, 0, 0, 0, 0, 1}},
      {4, {-1, -1, -1, -1, -1, -1}}, {-1, {-1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    for (bool before : {false, true}) {
      Menu m({{0, 0}});
      for (kl::GameObject* p : m.panels) p->setActive(before);
      m.menu->MenuSetUI(c.id);
      for (int k = 0; k < 6; ++k) {
        const bool want = c.expected[k] < 0 ? before : c.expected[k] == 1;
        EXPECT_EQ(m.panels[k]->activeSelf(), want) << "id " << c.id << " panel " << k << " before " << before;
      }
    }
  }
}

TEST(Menu, ViewButtonsRaiseTheirCameraAndTouchNoPanel) {
  Menu m({{0, 0}});
  for (kl::GameObject* p : m.panels) p->setActive(true);
  // Plain functions rather than member pointers: GCC's sanitizer build warned of an uninitialised
  // member pointer in the call.
  void (*const ops[4])(MMButtonCont&) = {
      [](MMButtonCont& c) { c.MenuButtonClicked(); }, [](MMButtonCont& c) { c.StoreButtonClicked(); },
      [](MMButtonCont& c) { c.LevelSelectButtonClicked(); }, [](MMButtonCont& c) { c.SettingsButtonClicked(); }};
  for (int v = 0; v < 4; ++v) {
    ops[v](*m.menu);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m.cams[k]->priority, k == v ? 100 : 10) << "view " << v;
    for (kl::GameObject* p : m.panels) EXPECT_TRUE(p->activeSelf());
  }
}

TEST(Menu, StoreRefreshShowsHidesAndShowsTheStorePanel) {
  Menu m({{0, 0}});
  kl::GameObject* store = m.panels[4];
  store->setActive(false);
  m.menu->MenuSetUI(1);
  EXPECT_TRUE(store->activeSelf());  // shown at once
  m.w.frames(1, 0.006f);             // 0.006 s: still shown
  EXPECT_TRUE(store->activeSelf());
  m.w.frames(1, 0.006f);  // 0.012 s: hidden
  EXPECT_FALSE(store->activeSelf());
  m.w.frames(1, 0.006f);
  EXPECT_FALSE(store->activeSelf());
  m.w.frames(1, 0.006f);  // 0.024 s: shown again, and it stays
  EXPECT_TRUE(store->activeSelf());
  m.w.frames(10, 0.02f);
  EXPECT_TRUE(store->activeSelf());
  // Without a store panel the refresh does nothing.
  m.menu->storePanel = nullptr;
  m.menu->MenuSetUI(1);
  m.w.frames(3);
}

TEST(Menu, StarRowShowsTheStarsLimitedToThree) {
  GameWorld w{0};
  kl::Sprite gold(1, 1), empty(1, 1);
  kl::GameObject& button = w.scene().createObject("Level");
  kl::GameObject& face = w.scene().createObject("Face", &button);
  kl::GameObject& row = w.scene().createObject("Stars", &face);
  kl::Image* stars[3];
  for (int k = 0; k < 3; ++k) stars[k] = &w.scene().createObject("Star", &row).addComponent<kl::Image>();
  levelHandler& h = button.addComponent<levelHandler>();
  h.goldenStar = &gold;
  h.emptyStar = &empty;
  w.frames(1);
  struct Case {
    int stars;
    const char* row;  // g golden, e empty
  } cases[] = {{7, "ggg"}, {3, "ggg"}, {2, "gge"}, {1, "gee"}, {0, "eee"}, {-1, "eee"}};
  for (const Case& c : cases) {
    h.SetStars(c.stars);
    std::string got;
    for (kl::Image* s : stars) got += s->sprite.get() == &gold ? 'g' : s->sprite.get() == &empty ? 'e' : '?';
    EXPECT_EQ(got, c.row) << c.stars;
  }
}

TEST(Menu, StarRowWithoutItsImagesIsReportedNotRead) {
  GameWorld w{0};
  kl::GameObject& button = w.scene().createObject("Level");
  w.scene().createObject("Face", &button);  // no star row under it
  kl::DiagnosticCapture diags;
  levelHandler& h = button.addComponent<levelHandler>();
  w.frames(1);
  h.SetStars(2);
  EXPECT_EQ(diags.lines().size(), 1u);
}

// Builds empty scenes for any index and remembers the last one asked for.
struct RecordingSource : kl::SceneSource {
  int asked = -1;
  int sceneCount() const override { return 30; }
  std::unique_ptr<kl::Scene> buildScene(kl::Engine& e, int index) override {
    asked = index;
    return std::make_unique<kl::Scene>(e, "scene", index);
  }
};

TEST(Menu, LoadLevelWaitsOneRealSecondAlsoAtTimeScaleZero) {
  Menu m({std::vector<int>(4), std::vector<int>(3)});
  RecordingSource source;
  m.w.engine.setSceneSource(&source);
  m.menu->worldToLoad = 1;
  m.menu->levelToLoad = 2;
  m.w.engine.time().timeScale = 0.f;
  m.menu->LoadLevel();
  m.menu->worldToLoad = 0;  // a tap during the fade does not change the level being loaded
  m.w.frames(45, 0.02f);    // 0.9 s
  EXPECT_EQ(source.asked, -1);
  m.w.frames(10, 0.02f);
  EXPECT_EQ(source.asked, 1 + 4 + 2);
  EXPECT_EQ(m.w.engine.activeSceneIndex(), 7);
}

TEST(Menu, ALevelOutsideTheBuildListIsReportedAndTheMenuStays) {
  Menu m({std::vector<int>(40)});
  RecordingSource source;  // 30 scenes
  m.w.engine.setSceneSource(&source);
  m.menu->levelToLoad = 29;  // scene 30
  kl::DiagnosticCapture diags;
  m.menu->LoadLevel();
  m.w.frames(60);
  EXPECT_EQ(source.asked, -1);
  EXPECT_EQ(diags.lines().size(), 1u);
  m.menu->levelToLoad = 28;  // scene 29, the last one: loads
  m.menu->LoadLevel();
  m.w.frames(60);
  EXPECT_EQ(source.asked, 29);
}

TEST(Menu, ResetHelpClearsTheTipFlagsAndReloadsTheMenu) {
  Menu m({{0, 0}});
  RecordingSource source;
  m.w.engine.setSceneSource(&source);
  kl::Preferences& p = *m.w.prefs;
  for (const char* k : {"help1", "help2", "help3"}) p.setInt(k, 1);
  p.setInt("lng", 1);
  m.menu->ResetHelp();
  m.w.frames(1);
  for (const char* k : {"help1", "help2", "help3"}) EXPECT_EQ(p.getInt(k, 7), 0) << k;
  EXPECT_EQ(p.getInt("lng", 0), 1);
  EXPECT_EQ(source.asked, 0);
}

TEST(Menu, CopyToBoardPutsTheCreditsOnTheClipboard) {
  Menu m({{0, 0}});
  kl::Label& credits = m.w.scene().createObject("Credits").addComponent<kl::Label>();
  credits.text = "Made by the Keepline team";
  m.menu->creditsText = &credits;
  m.menu->CopyToBoard();
  EXPECT_EQ(m.w.clipboard.text(), "Made by the Keepline team");
}

}  // namespace
