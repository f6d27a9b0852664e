// The shipped main menu, played headless with fingers through the real interface dispatcher and
// the real camera ray: its level map, its views, the level taps and the way into a level and
// back.

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/menu/MMButtonCont.h"
#include "game/profile/levelHandler.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Drives the main menu through its level map, view buttons, level taps and scene changes, checking
// object state, captured log lines and scene indices after a set number of frames. The fixture
// builds the game in start(), not in its constructor, so each test can first choose the stored
// preferences and the stars per world. Presses go in as screen points: click() takes them from an
// interface object, tapLevel() projects a level button of the map through the camera. Level taps
// follow toLevelSelection(), which brings the camera to the map first.
constexpr float kDt = 0.05f;

class MainMenu : public ::testing::Test {
 protected:
  // Declared before the game so that it is destroyed after it: the directory outlives the game
  // that was given its path.
  kl::test::TempDir dir;
  std::unique_ptr<kl::test::HeadlessGame> game;
  kl::LogCapture log;
  // Points into the current scene, so it has to be looked up again after each scene load, as the
  // tests that reload do.
  MMButtonCont* menu = nullptr;

  // Starts the game on the menu with these star counts per world (empty: as authored), as a
  // player who has chosen a language and seen the menu's tips.
  void start(std::vector<std::vector<int>> stars = {},
             const std::string& prefs = R"({"startingLanguage": 1, "help1": 1, "help2": 1})") {
    // Written before the game is constructed on this directory, so the preferences are in place
    // from its start.
    dir.write("prefs.json", prefs);
    game = std::make_unique<kl::test::HeadlessGame>(dir.str());
    ASSERT_TRUE(game->runtime.loadProject(game->problems)) << game->problems;
    Worlds& w = worlds();
    // Replaces a world's whole star list, so a test passes one number per level; worlds beyond the
    // given lists keep theirs. This sits between loading the project and loading the scene because
    // the asset must exist first, and the menu must find the new stars when it starts.
    for (std::size_t k = 0; k < stars.size(); ++k) w.worldsArray[k]->worldLevels = stars[k];
    ASSERT_TRUE(game->engine.loadSceneNow(0));
    frames(2);
    menu = game->scene().findFirst<MMButtonCont>();
    ASSERT_TRUE(menu);
  }
  Worlds& worlds() { return game->asset<Worlds>("assets/worlds.json"); }
  void frames(int n) { game->frames(n, kDt); }
  kl::GameObject& at(const std::string& path) { return game->at(path); }
  bool open(const std::string& path) { return at(path).activeInHierarchy(); }
  void press(kl::Vec2 p) { game->tap(p, kDt); }
  void click(const std::string& path) { press(game->uiPoint(at(path))); }
  std::string levelPath(int w, int l) {
    return "LevelMap/Worlds/World" + std::to_string(w) + "/Levels/Level" + std::to_string(l);
  }
  void tapLevel(int w, int l) {
    // The level buttons are objects in the world, hit by a ray from the camera, so their point
    // comes from the main camera and not from the interface layout. A depth of zero or less would
    // mean the button is not in front of the camera, and the x and y would be no use as a tap.
    const kl::Vec3 s = kl::Camera::main(game->scene())->worldToScreenPoint(at(levelPath(w, l)).transform().position());
    ASSERT_GT(s.z, 0.f);
    press(kl::Vec2(s.x, s.y));
  }
  void toLevelSelection() {
    click("Menu/Views/Buttons/PlayButton");
    // 25 frames of 0.05 s give the glide 1.25 s; a tap projected while the camera still moves
    // could miss its level.
    frames(25);  // the camera's glide
  }
};

TEST_F(MainMenu, EveryWorldPanelHoldsOneTaggedButtonPerLevelWithItsIdsAndStarRow) {
  start();
  const Worlds& w = worlds();
  kl::GameObject& holder = at("LevelMap/Worlds");
  ASSERT_EQ(static_cast<int>(holder.transform().childCount()), w.GetWorldCount());
  ASSERT_GE(w.GetWorldCount(), 2);
  for (int wi = 0; wi < w.GetWorldCount(); ++wi) {
    // Reached by child index, while levelPath() goes by name, so the order of children in the
    // content matters here too.
    kl::Transform& levels = *holder.transform().child(static_cast<std::size_t>(wi))->child(1);
    ASSERT_EQ(static_cast<int>(levels.childCount()), w.GetWorldLenght(wi)) << "world " << wi;
    for (int li = 0; li < w.GetWorldLenght(wi); ++li) {
      SCOPED_TRACE(levelPath(wi, li));
      kl::GameObject& b = levels.child(static_cast<std::size_t>(li))->gameObject();
      EXPECT_TRUE(b.compareTag("levelSelection"));
      EXPECT_TRUE(b.getComponent<kl::BoxCollider>());
      const levelHandler* h = b.getComponent<levelHandler>();
      ASSERT_TRUE(h);
      EXPECT_EQ(h->worldID, wi);
      EXPECT_EQ(h->levelID, li);
      for (const auto& img : h->images) EXPECT_TRUE(img && img->sprite == h->emptyStar);
      EXPECT_EQ(b.child(0)->child(1)->getComponent<kl::Label>()->text, std::to_string(li + 1));
      EXPECT_EQ(b.child(1)->activeSelf(), wi > 0 || li > 0) << "a fresh campaign opens only level 1";
    }
  }
  EXPECT_EQ(menu->Worlds.size(), holder.transform().childCount());
}

TEST_F(MainMenu, StartsAtTimeScaleOneWithItsMusicGemsAndTheWorldToPlayNext) {
  // World 0 has a star on each level and world 1 has none, which makes world 1 the one to open.
  // These preferences replace the default ones entirely.
  start({{3, 3, 2, 1, 3}, {0, 0, 0, 0, 0}}, R"({"diamond": 42, "quality": 3})");
  EXPECT_EQ(game->engine.qualityLevel(), 3);
  game->engine.time().timeScale = 0.f;  // what a lost level leaves behind
  // Loads the menu a second time with the clock stopped, to show that the menu itself sets the
  // time scale back to 1.
  game->engine.loadScene(0);
  frames(2);
  menu = game->scene().findFirst<MMButtonCont>();
  EXPECT_EQ(game->engine.time().timeScale, 1.f);
  EXPECT_EQ(at("Menu/Views/TopBar/Gems/Amount").getComponent<kl::Label>()->text, "42");
  EXPECT_EQ(menu->currentWorld, 1);
  EXPECT_TRUE(open("LevelMap/Worlds/World1") && !open("LevelMap/Worlds/World0") && !open("LevelMap/Locked"));
  bool music = false;
  for (const auto* v : game->silence.playing()) music |= v->clipPath == "sounds/music_menu.wav";
  EXPECT_TRUE(music);
  for (int q = 0; q < 5; ++q)
    EXPECT_EQ(at("Menu/Views/Settings/Panel/Quality/Buttons/Q" + std::to_string(q) + "/Selected").activeSelf(), q == 3);
  // World 0's stars are drawn: 3, 3, 2, 1, 3.
  const int expected[] = {3, 3, 2, 1, 3};
  for (int l = 0; l < 5; ++l) {
    const levelHandler* h = at(levelPath(0, l)).getComponent<levelHandler>();
    int golden = 0;
    for (const auto& img : h->images) golden += img->sprite == h->goldenStar;
    EXPECT_EQ(golden, expected[l]) << "level " << l;
  }
  // Every level of world 0 is won and world 1's first is the one to play: only the rest of world
  // 1 wears the lock.
  for (int w = 0; w < 2; ++w)
    for (int l = 0; l < 5; ++l) EXPECT_EQ(open(levelPath(w, l) + "/Locked"), w == 1 && l > 0) << w << "/" << l;
}

TEST_F(MainMenu, ViewButtonsGlideTheCameraAndShowTheirPanels) {
  start();
  kl::Camera* cam = kl::Camera::main(game->scene());
  struct Step {
    const char* button;
    const char* camera;
    const char* panel;
  } steps[] = {{"Menu/Views/Buttons/StoreButton", "Cameras/StoreView", "Menu/Views/Store"},
               {"Menu/Views/Store/Back", "Cameras/MainView", "Menu/Views/Buttons"},
               {"Menu/Views/Buttons/SettingsButton", "Cameras/SettingsView", "Menu/Views/Settings"},
               {"Menu/Views/Settings/Panel/Back", "Cameras/MainView", "Menu/Views/Buttons"},
               {"Menu/Views/Buttons/PlayButton", "Cameras/LevelView", "Menu/Views/LevelSelect"}};
  // The steps depend on their order: each button belongs to the view the step before it opened, so
  // the two Back steps are needed to reach the next main button.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    click(s.button);
    frames(25);
    EXPECT_TRUE(open(s.panel));
    const kl::Vec3 d = cam->transform().position() - at(s.camera).transform().position();
    EXPECT_LT(glm::length(d), 1e-3f);
  }
  EXPECT_TRUE(open("Menu/Views/TopBar"));
  EXPECT_FALSE(open("Menu/Views/Buttons"));
}

TEST_F(MainMenu, TapsOpenOnlyLevelsUpToTheNextAndConfirmLoadsIt) {
  // Levels 0 and 1 have stars, so level 2 is the next to play: index 2 may open and index 3 is
  // refused.
  start({{3, 1, 0, 0, 0}, {0, 0, 0, 0, 0}});
  toLevelSelection();
  tapLevel(0, 3);
  EXPECT_TRUE(log.contains("No, you can't!"));
  EXPECT_FALSE(open("Menu/Views/LevelConfirm"));
  // Clears the refusal just logged; otherwise the check after the tap on level 4 would find the
  // old line.
  log.clear();
  tapLevel(0, 2);
  EXPECT_TRUE(open("Menu/Views/LevelConfirm"));
  EXPECT_EQ(menu->levelToLoad, 2);
  // Level 4 is beyond the next one, so a tap that got through to the map would log the refusal.
  tapLevel(0, 4);  // the panel lies over the map: the tap is the panel's
  EXPECT_FALSE(log.contains("No, you can't!"));
  // Aims at the label inside the button, so the panel closing also shows that a press on the child
  // reaches its button.
  click("Menu/Views/LevelConfirm/Panel/Cancel/Label");
  EXPECT_FALSE(open("Menu/Views/LevelConfirm"));
  tapLevel(0, 1);
  ASSERT_TRUE(open("Menu/Views/LevelConfirm"));
  click("Menu/Views/LevelConfirm/Panel/Confirm");
  EXPECT_FALSE(open("Menu/Views/LevelConfirm"));
  // 18 frames are 0.9 s, still short of the 1 s; the 4 after them bring it to 1.1 s. Level index 1
  // ends up as scene 2 because scene 0 is the menu.
  frames(18);  // the fade; the level loads after 1 s of real time
  EXPECT_EQ(game->engine.activeSceneIndex(), 0);
  frames(4);
  EXPECT_EQ(game->engine.activeSceneIndex(), 2);
}

TEST_F(MainMenu, TheNextWorldIsShownLockedAndItsLevelsRefused) {
  // Two levels of world 0 have no star yet, so world 1 can be looked at but not played, not even
  // its first level.
  start({{3, 2, 1, 0, 0}, {0, 0, 0, 0, 0}});
  toLevelSelection();
  click("Menu/Views/LevelSelect/NextWorld");
  frames(2);
  EXPECT_TRUE(open("LevelMap/Locked") && open("LevelMap/Worlds/World1"));
  EXPECT_TRUE(log.contains("1"));
  tapLevel(1, 0);
  EXPECT_TRUE(log.contains("No, you can't!"));
  EXPECT_FALSE(open("Menu/Views/LevelConfirm"));
  click("Menu/Views/LevelSelect/PreviousWorld");
  frames(2);
  EXPECT_TRUE(open("LevelMap/Worlds/World0") && !open("LevelMap/Locked"));
}

TEST_F(MainMenu, ALevelsMenuButtonLeadsBackToTheMenuOnItsWorld) {
  start({{3, 3, 3, 3, 3}, {1, 0, 0, 0, 0}});
  game->engine.loadScene(1);
  frames(2);
  ASSERT_EQ(game->engine.activeSceneIndex(), 1);
  // A speed other than 1, so the final check proves that the menu resets it after a level left in
  // fast motion.
  game->engine.time().timeScale = 3.f;
  const auto p = game->ui.screenPointOf(at("HUD/TopBar/SettingsButton"));
  ASSERT_TRUE(p);
  press(*p);
  click("HUD/SettingsPanel/Panel/Buttons/MenuButton");
  frames(25);
  ASSERT_EQ(game->engine.activeSceneIndex(), 0);
  frames(2);
  // The menu found by start() went with its scene, so the new one is fetched before its world is
  // read.
  menu = game->scene().findFirst<MMButtonCont>();
  EXPECT_EQ(game->engine.time().timeScale, 1.f);
  EXPECT_EQ(menu->currentWorld, 1);
}

}  // namespace
