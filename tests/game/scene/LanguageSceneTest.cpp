// The shipped content in Turkish, headless: the first-run panel in the menu, the menu's texts and
// the words its code writes (world titles, "Owned" cards), level 1's HUD and build menu, and
// level 1's tips that open the build menu on a spot; English again with the A key.

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Label.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class LanguageScene : public ::testing::Test {
 protected:
  kl::test::TempDir dir;
  std::unique_ptr<kl::test::HeadlessGame> game;

  void start(int scene, const std::string& prefs) {
    dir.write("prefs.json", prefs);
    game = std::make_unique<kl::test::HeadlessGame>(dir.str());
    ASSERT_TRUE(game->start(scene)) << game->problems;
    for (int i = 0; i < 30; ++i) game->frame(1.f / 30.f);
  }
  std::string text(const std::string& path) {
    kl::GameObject* o = game->scene().find(path);
    kl::Label* l = o ? o->getComponent<kl::Label>() : nullptr;
    return l ? l->text : "<no label at " + path + ">";
  }
  // The label named `name` on the first build button (the buttons are made by code, all alike).
  std::string buildButton(const std::string& name) {
    kl::GameObject* holder = game->scene().find("HUD/BuildMenu/Panel/Buttons");
    kl::Transform* b = holder ? holder->transform().child(0) : nullptr;
    for (std::size_t i = 0; b && i < b->childCount(); ++i)
      if (b->child(i)->gameObject().name() == name)
        if (auto* l = b->child(i)->gameObject().getComponent<kl::Label>()) return l->text;
    return "<no " + name + ">";
  }
  bool active(const std::string& path) {
    kl::GameObject* o = game->scene().find(path);
    return o && o->activeInHierarchy();
  }
};

TEST_F(LanguageScene, AFreshMenuAsksForTheLanguageFirst) {
  start(0, "{}");
  EXPECT_TRUE(active("Language/LanguagePanel"));
  EXPECT_FALSE(active("Language/Tips/Box"));
  EXPECT_EQ(text("Menu/Views/Buttons/PlayButton/Label"), "PLAY");
}

TEST_F(LanguageScene, TheMenuInTurkishAndTheWordsItsCodeWrites) {
  start(0, R"({"startingLanguage": 1, "lng": 1})");
  EXPECT_FALSE(active("Language/LanguagePanel"));
  EXPECT_EQ(text("Menu/Views/Buttons/PlayButton/Label"), "OYNA");
  EXPECT_EQ(text("Menu/Views/Settings/Panel/Actions/ResetTips/Label"), "İPUÇLARINI SIFIRLA");
  EXPECT_EQ(text("LevelMap/Worlds/World0/Title"), "DÜNYA 1 · ÇAYIR");
  EXPECT_TRUE(active("Language/Tips/Box"));
  EXPECT_EQ(text("Language/Tips/Box/Text").rfind("Keepline'a hoş geldin!", 0), 0u);
  game->engine.input().keysPressed = {"A"};
  game->engine.frame(1.f / 30.f);
  EXPECT_EQ(text("Menu/Views/Buttons/PlayButton/Label"), "PLAY");
  EXPECT_EQ(game->preferences.getInt("lng", 9), 0);
}

TEST_F(LanguageScene, LevelOneInTurkishOpensTheBuildMenuOnASpotForItsFirstTip) {
  start(1, R"({"startingLanguage": 1, "lng": 1})");
  EXPECT_EQ(text("HUD/TopBar/Troops/Caption"), "SONRAKİ BİRLİK");
  EXPECT_EQ(text("HUD/TopBar/Troops/Count").rfind("BİRLİK ", 0), 0u);
  EXPECT_EQ(buildButton("Name"), "TOP");
  EXPECT_EQ(buildButton("Stats").rfind("HASAR ", 0), 0u);
  EXPECT_TRUE(active("HUD/BuildMenu"));  // the first tip selected a spot and opened the menu
  EXPECT_EQ(text("HUD/Tips/Box/Text").rfind("Düşmanlar yoldan kalene yürüyor.", 0), 0u);
  EXPECT_FALSE(active("HUD/Controls/PausePrompt"));  // the tips cover the pause and next-troop hints
  EXPECT_EQ(game->preferences.getInt("help3", 0), 1);
}

}  // namespace
