/*
 * Plays the HUD controller through the Hud level: taps and direct calls go in, and menus, coins,
 * timers, labels and the active scene are checked afterwards. Each test builds its own level, so
 * nothing carries over between tests, but within a test the steps build on each other: coins, the
 * selected spot and open menus persist from one tap to the next. Time advances only when frames
 * are run, 0.02 s apiece before time scaling, which is why the timer checks can be worked out from
 * frame counts.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Rect.h"
#include "game/battle/GameStatsController.h"
#include "game/controls/HeroPowerButtonCont.h"
#include "game/controls/buttonCont.h"
#include "game/controls/cameraCont.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "tests/game/controls/HudFixture.h"

#include <gtest/gtest.h>

namespace {

using game::test::Hud;

TEST(TapSelection, AnEmptySpotOpensTheBuildMenuAndLocksTheCamera) {
  Hud h;
  EXPECT_FALSE(h.buildMenu->activeSelf());
  h.tapWorld(h.spotA->transform().position());
  EXPECT_TRUE(h.buildMenu->activeSelf());
  EXPECT_FALSE(h.camCont->cameraMovementOn);
  EXPECT_EQ(h.hud->tr.get(), h.spotA);
  EXPECT_FLOAT_EQ(h.hud->pos.y, 2);  // the top of the spot's collider
  // The build: coins taken, the turret stands on the spot, the menu closes.
  h.hud->CreateTurret(0);
  // The level opens with 200 coins, and the turret costs 100.
  EXPECT_EQ(h.stats->currentCoin, 100);
  // The spot's own menu plus the new turret; an empty spot counts 1.
  EXPECT_EQ(h.spotA->transform().childCount(), 2u);
  EXPECT_FALSE(h.buildMenu->activeSelf());
  EXPECT_TRUE(h.camCont->cameraMovementOn);
  h.hud->CreateTurret(0);  // the spot is still selected, but it holds a turret: refused, no charge
  EXPECT_EQ(h.stats->currentCoin, 100);
  EXPECT_EQ(h.spotA->transform().childCount(), 2u);
  EXPECT_FALSE(h.buildMenu->activeSelf());
  h.stats->currentCoin = 99;
  h.tapWorld(h.spotB->transform().position());
  ASSERT_TRUE(h.buildMenu->activeSelf());
  h.hud->CreateTurret(0);  // too few coins: nothing built, the menu closes all the same
  EXPECT_EQ(h.stats->currentCoin, 99);
  EXPECT_EQ(h.spotB->transform().childCount(), 1u);
  EXPECT_FALSE(h.buildMenu->activeSelf());
  // Sold, the spot takes a new turret at once.
  h.spotA->getComponent<TurretBase>()->DestroyCurrentTurret();
  h.stats->currentCoin = 100;
  // The last tap left spotB selected, so spotA is chosen directly. No frame runs between the sale
  // and this build, so the sale itself must free the spot.
  h.hud->SetHelpTurretBase(*h.spotA);
  h.hud->CreateTurret(0);
  EXPECT_EQ(h.stats->currentCoin, 0);
  // CurrentTurret sits on the template's head; its parent is the turret's root, and the next one
  // up is the spot.
  EXPECT_EQ(h.spotA->getComponent<TurretBase>()->CurrentTurret->gameObject().parent()->parent(), h.spotA);
}

TEST(TapSelection, OccupiedSpotsOpenTheirMenuAndEveryPressClosesTheOthers) {
  Hud h;
  h.buildOn(*h.spotA);
  h.buildOn(*h.spotB);
  h.w.frames(1);
  h.tapWorld(h.spotA->transform().position());
  EXPECT_TRUE(h.spotA->child(0)->activeSelf());
  h.tapWorld(h.spotB->transform().position());
  EXPECT_FALSE(h.spotA->child(0)->activeSelf());
  EXPECT_TRUE(h.spotB->child(0)->activeSelf());
  // Eight units is 288 pixels from the screen centre, which lies over one of the HUD's bars. The
  // bars have no Image, so the press still reaches the ground.
  h.tapWorld(kl::Vec3(0, 0.5f, 8));  // the ground: every menu closes, nothing opens
  EXPECT_FALSE(h.spotB->child(0)->activeSelf());
  EXPECT_FALSE(h.buildMenu->activeSelf());
}

TEST(TapSelection, ASoldSpotIsEmptyAtOnceEvenWithALevelUpSparkStillOnIt) {
  Hud h;
  h.buildOn(*h.spotA);
  h.w.frames(1);
  h.w.scene().createObject("spark", h.spotA);  // a level-up effect outliving the sale
  h.spotA->getComponent<TurretBase>()->DestroyCurrentTurret();
  h.w.frames(1);
  // The menu and the spark: the same count as an occupied spot, so a check by child count alone
  // would wrongly take this one for occupied.
  ASSERT_EQ(h.spotA->transform().childCount(), 2u);
  h.tapWorld(h.spotA->transform().position());
  EXPECT_TRUE(h.buildMenu->activeSelf());
  EXPECT_EQ(h.hud->tr.get(), h.spotA);
}

TEST(TapSelection, APressOverTheInterfaceOrBeyondTheRayLengthSelectsNothing) {
  Hud h;
  h.buildOn(*h.spotB);
  h.w.frames(1);
  h.tapWorld(h.spotB->transform().position());
  ASSERT_TRUE(h.spotB->child(0)->activeSelf());
  // The hero buttons sit over the battlefield's lower left: a press there is the interface's.
  const auto p = h.w.ui.screenPointOf(*h.heroHolder->child(0));
  ASSERT_TRUE(p);
  h.tapScreen(*p);
  EXPECT_TRUE(h.spotB->child(0)->activeSelf());  // not even the menus close
  // The collider's top is at 2, so the ray needs 28 units to reach it and 20 falls short.
  h.hud->Maxuzaklik = 20;                        // the camera stands 30 above the spots
  h.tapWorld(h.spotA->transform().position());
  EXPECT_FALSE(h.buildMenu->activeSelf());
  EXPECT_FALSE(h.spotB->child(0)->activeSelf());  // the press still closed the menus
}

TEST(TapSelection, AnArmedRocketStrikeTakesTheNextTapWhateverItHits) {
  Hud h;
  h.stats->currentCoin = 500;
  // The power starts the level still cooling down; zero makes it ready to use.
  h.hud->heroPowers[0].timer = 0;
  h.hud->UseHeroPower(0);
  EXPECT_TRUE(h.hud->IsNuking);
  EXPECT_EQ(h.stats->currentCoin, 450);
  EXPECT_EQ(h.hud->heroPowers[0].timer, 0);  // the cool-down waits for the placement
  h.hud->UseHeroPower(0);                    // pressing again charges again
  EXPECT_EQ(h.stats->currentCoin, 400);
  h.tapWorld(h.spotA->transform().position());
  EXPECT_FALSE(h.hud->IsNuking);
  EXPECT_FALSE(h.buildMenu->activeSelf());  // no spot is selected by that tap
  EXPECT_FLOAT_EQ(h.hud->heroPowers[0].timer, 60 - 0.02f);
  h.tapWorld(h.spotA->transform().position());  // the next tap selects normally
  EXPECT_TRUE(h.buildMenu->activeSelf());
}

TEST(GameSpeed, StepsLabelsAndThePauseToggle) {
  // The steps run in order on one controller, each from the speed the last one left. Running
  // speeds stay within 1 to 3, and speedDown does not leave a pause. speedUp does, but counts from
  // 0: paused at 2, it gives 1 and not 3.
  struct Step {
    void (buttonCont::*op)();
    int step;
  } steps[] = {{&buttonCont::speedUp, 2},   {&buttonCont::speedUp, 3},   {&buttonCont::speedUp, 3},
               {&buttonCont::speedDown, 2}, {&buttonCont::speedDown, 1}, {&buttonCont::speedDown, 1},
               {&buttonCont::speedZero, 0}, {&buttonCont::speedDown, 0}, {&buttonCont::speedZero, 1},
               {&buttonCont::speedUp, 2},   {&buttonCont::speedZero, 0}, {&buttonCont::speedUp, 1}};
  Hud h;
  kl::Label& label = h.w.scene().createObject("speed").addComponent<kl::Label>();
  h.hud->speedTxt = label;
  for (const Step& s : steps) {
    (h.hud->*s.op)();
    EXPECT_EQ(h.hud->timeSpeed, s.step);
    EXPECT_EQ(h.w.engine.time().timeScale, float(s.step));
    if (s.op != &buttonCont::speedDown || s.step != 0) {
      EXPECT_EQ(label.text, "x" + std::to_string(s.step));
    }
  }
}

TEST(Transitions, LoadAfterOneRealSecondEvenWhenPausedAndWrapAfterTheLastScene) {
  struct Case {
    int from;
    void (buttonCont::*op)();
    int to;
  } cases[] = {{1, &buttonCont::LoadNextLevel, 2},
               {2, &buttonCont::LoadNextLevel, 0},
               {2, &buttonCont::Restart, 2},
               {1, &buttonCont::ReturnToMainmenu, 0}};
  for (const Case& c : cases) {
    Hud h;
    // The level scene pretends to have build index `from` by being rebuilt under it.
    h.w.engine.setScene(std::make_unique<kl::Scene>(h.w.engine, "level", c.from));
    // The pointers in h, hud among them, belong to the replaced scene, so this scene gets a
    // controller of its own, and only that one is used from here on.
    kl::GameObject& ctrl = h.w.scene().createObject("ctrl");
    buttonCont& hud = ctrl.addComponent<buttonCont>();
    h.w.frames(1);
    // With game time stopped, only a wait measured in real time can run out.
    h.w.engine.time().timeScale = 0;
    (hud.*c.op)();
    h.w.frames(40);  // 0.8 s
    EXPECT_EQ(h.w.engine.activeSceneIndex(), c.from);
    // 51 frames in all, 1.02 s: just past the second.
    h.w.frames(11);
    EXPECT_EQ(h.w.engine.activeSceneIndex(), c.to);
  }
}

TEST(EnemyCounter, RowsAreBuiltOnceWithBonusAndMalusCells) {
  Hud h;
  h.hud->GetEnemyCounterInfo();
  EXPECT_TRUE(h.bonusPanel->activeSelf());
  EXPECT_FALSE(h.camCont->cameraMovementOn);
  ASSERT_EQ(h.bonusContent->transform().childCount(), 1u);
  kl::GameObject* row = h.bonusContent->child(0);
  ASSERT_EQ(row->child(1)->transform().childCount(), 1u);
  ASSERT_EQ(row->child(2)->transform().childCount(), 1u);
  kl::GameObject* bonus = row->child(1)->child(0);
  kl::GameObject* malus = row->child(2)->child(0);
  // The label takes its sign from the value and puts the percent sign before the magnitude, so -10
  // reads "-%10".
  EXPECT_EQ(bonus->child(0)->getComponent<kl::Label>()->text, "+%25");
  EXPECT_EQ(malus->child(0)->getComponent<kl::Label>()->text, "-%10");
  EXPECT_EQ(bonus->getComponent<kl::Image>()->color, kl::Color::bytes(135, 125, 218));
  EXPECT_EQ(malus->getComponent<kl::Image>()->color, kl::Color::bytes(255, 128, 102));
  h.hud->GetEnemyCounterInfo();
  EXPECT_FALSE(h.bonusPanel->activeSelf());
  EXPECT_TRUE(h.camCont->cameraMovementOn);
  h.hud->GetEnemyCounterInfo();
  // This third call shows the panel again and must reuse the row made by the first.
  EXPECT_EQ(h.bonusContent->transform().childCount(), 1u);
}

// Each leg between two way points starts at its first point and steps 0.5 along the longer axis
// only, leaving the other coordinate alone. The number of points is the length along that axis
// over 0.5, cut to a whole number: 3 gives 6 points, while 0.8 gives 1.6 and so 1. The leg's end
// is not added, though the next leg starts there. A single way point makes no leg and so no
// points.
TEST(HeroPowers, VolleyPathExamples) {
  using V = kl::Vec3;
  struct Case {
    std::vector<V> wayPoints;
    std::vector<V> points;
  } cases[] = {
      {{{0, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, {2, 0, 0}, {2.5f, 0, 0}}},
      {{{0, 0, 0}, {2, 0, 1}}, {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}}},
      {{{0, 0, 0}, {0.8f, 0, 0}, {0.8f, 0, -1}}, {{0, 0, 0}, {0.8f, 0, 0}, {0.8f, 0, -0.5f}}},
      {{{0, 0, 0}, {1, 0, 1}}, {{0, 0, 0}, {0, 0, 0.5f}}},  // dx = dz steps along z
      {{{4, 0, 4}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(buttonCont::volleyPath(c.wayPoints), c.points);
}

TEST(HeroPowers, ButtonsShowTheCoolDownAndBecomeUsableAtZero) {
  Hud h;
  // The level starts a quarter into each cool-down: 15 s of 60, 10 of 40.
  EXPECT_NEAR(h.hud->heroPowers[0].timer, 15 - 0.02f, 1e-4f);
  auto* button = h.heroHolder->child(0)->getComponent<kl::Button>();
  auto* fill = h.heroHolder->child(0)->child(0)->getComponent<kl::Image>();
  auto* count = h.heroHolder->child(0)->child(1)->getComponent<kl::Label>();
  h.w.frames(1);
  // Two frames have run, leaving 14.96 s of 60: the fill shows the elapsed share, 1 - 14.96 / 60,
  // or about 0.75, and the label shows 15 and not 14.
  EXPECT_NEAR(fill->fillAmount, 0.75f, 0.01f);
  EXPECT_EQ(count->text, "15");
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(h.heroHolder->child(1)->child(3)->getComponent<kl::Label>()->text, "80");
  h.w.engine.time().timeScale = 0;  // paused: the count-down holds
  h.w.frames(50);
  EXPECT_EQ(count->text, "15");
  h.w.engine.time().timeScale = 3;
  h.w.seconds(5.2f / 3.f * 3.f, 0.02f);  // 15.6 s of game time at x3
  // The 15.6 s exceed the 14.96 s left, so this also checks that the timer stops at exactly 0 and
  // does not go negative.
  EXPECT_EQ(h.hud->heroPowers[0].timer, 0);
  EXPECT_TRUE(button->interactable);
  EXPECT_FALSE(count->gameObject().activeSelf());
  EXPECT_NEAR(fill->fillAmount, 1.f, 1e-5f);
}

}  // namespace
