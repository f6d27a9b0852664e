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
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

namespace {

using game::test::GameWorld;
using Phase = kl::Input::Touch::Phase;

// Scenes by build index, empty: enough to see which one a transition loads.
struct Builds : kl::SceneSource {
  int count = 3;
  int sceneCount() const override { return count; }
  std::unique_ptr<kl::Scene> buildScene(kl::Engine& e, int index) override {
    return std::make_unique<kl::Scene>(e, "scene", index);
  }
};

kl::GameObject& ui(kl::Scene& s, const std::string& name, kl::GameObject* parent, kl::Vec2 at, kl::Vec2 size) {
  kl::GameObject& o = s.createObject(name, parent);
  kl::Rect& r = o.addComponent<kl::Rect>();
  r.anchoredPosition = at;
  r.sizeDelta = size;
  return o;
}

// A level with a top-down orthographic camera over the ground, two build spots, the level
// controller, and a HUD canvas in the layout the controller expects.
struct Hud {
  GameWorld w;
  Builds builds;
  std::unique_ptr<kl::Template> turret, row, cell;
  TurretBought bought;
  TurretPrefabs catalogue;
  kl::Camera* cam;
  kl::GameObject *spotA, *spotB, *buildMenu, *bonusPanel, *bonusContent, *hudRoot, *heroHolder;
  buttonCont* hud;
  GameStatsController* stats;
  cameraCont* camCont;

  Hud() {
    w.engine.setSceneSource(&builds);
    kl::Scene& s = w.scene();
    turret = w.makeTemplate("turret", [&](kl::GameObject& root) {
      kl::GameObject& head = w.prototypes.createObject("head", &root);
      TurretAI& ai = head.addComponent<TurretAI>();
      ai.price = 100;
      ai.bonusdmgs = {{EnemyType::riding, 25}, {EnemyType::monster, -10}};
    });
    row = w.makeTemplate("row", [&](kl::GameObject& r) {
      w.prototypes.createObject("icon", &r).addComponent<kl::Image>();
      w.prototypes.createObject("bonus", &r);
      w.prototypes.createObject("malus", &r);
    });
    cell = w.makeTemplate("cell", [&](kl::GameObject& c) {
      c.addComponent<kl::Image>();
      w.prototypes.createObject("text", &c).addComponent<kl::Label>();
      w.prototypes.createObject("icon", &c).addComponent<kl::Image>();
    });
    catalogue.turretB = &bought;
    catalogue.turretPrefabs.push_back({0, turret.get(), nullptr, {}});
    catalogue.SetTBLenght();

    kl::GameObject& c = s.createObject("cam");
    c.setTag("MainCamera");
    c.transform().setPosition(kl::Vec3(0, 30, 0));
    c.transform().setRotation(kl::eulerDegrees({90, 0, 0}));
    cam = &c.addComponent<kl::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 10;
    kl::GameObject& ground = s.createObject("ground");
    ground.setTag("map");
    ground.addComponent<kl::BoxCollider>().size = kl::Vec3(100, 1, 100);
    spotA = &spot(kl::Vec3(-5, 1, 0));
    spotB = &spot(kl::Vec3(5, 1, 0));

    hudRoot = &s.createObject("HUD");
    hudRoot->addComponent<kl::Canvas>();
    hudRoot->addComponent<kl::Rect>();
    ui(s, "top", hudRoot, {0, 300}, {1280, 100});
    kl::GameObject& bottom = ui(s, "bottom", hudRoot, {0, -300}, {1280, 100});
    ui(s, "a", &bottom, {0, 0}, {1, 1});
    ui(s, "b", &bottom, {0, 0}, {1, 1});
    heroHolder = &ui(s, "heroes", &bottom, {-500, 0}, {200, 100});
    for (int i = 0; i < 2; ++i) {
      kl::GameObject& b = ui(s, "hero", heroHolder, {float(i) * 100 - 50, 0}, {80, 80});
      b.addComponent<kl::Image>();
      b.addComponent<kl::Button>();
      b.addComponent<HeroPowerButtonCont>().id = i;
      ui(s, "fill", &b, {0, 0}, {80, 80}).addComponent<kl::Image>().raycastTarget = false;
      ui(s, "count", &b, {0, 0}, {80, 80}).addComponent<kl::Label>().raycastTarget = false;
      ui(s, "icon", &b, {0, 0}, {1, 1});
      ui(s, "price", &b, {0, -50}, {80, 20}).addComponent<kl::Label>().raycastTarget = false;
    }
    buildMenu = &ui(s, "buildMenu", hudRoot, {0, 0}, {300, 200});
    buildMenu->addComponent<kl::Image>();
    bonusPanel = &ui(s, "bonusPanel", hudRoot, {0, 0}, {600, 400});
    bonusPanel->setActive(false);
    bonusContent = &ui(s, "content", bonusPanel, {0, 0}, {600, 400});
    ui(s, "overlay", hudRoot, {0, 0}, {1, 1});

    kl::GameObject& ctrl = s.createObject("ctrl");
    ctrl.setActive(false);
    stats = &ctrl.addComponent<GameStatsController>();
    camCont = &ctrl.addComponent<cameraCont>();
    camCont->cam = cam;
    hud = &ctrl.addComponent<buttonCont>();
    hud->turretPrefabs = &catalogue;
    hud->CreativeModePanel = *buildMenu;
    hud->enemyBonusPanel = *bonusPanel;
    hud->enemyBonusContent = *bonusContent;
    hud->bonusPrefabx = row.get();
    hud->bonusPrefaby = cell.get();
    hud->heroPowers = {{nullptr, 50, 60, 0}, {nullptr, 80, 40, 0}};
    ctrl.setActive(true);
    w.frames(1);
  }
  kl::GameObject& spot(kl::Vec3 at) {
    kl::Scene& s = w.scene();
    kl::GameObject& o = s.createObject("spot");
    o.setActive(false);
    o.setTag("spawnweapon");
    o.transform().setPosition(at);
    o.addComponent<kl::BoxCollider>().size = kl::Vec3(2, 2, 2);
    o.addComponent<TurretBase>();
    s.createObject("menu", &o).setActive(false);
    o.setActive(true);
    return o;
  }
  // A finger touching down at a screen point this frame (and lifting in the next).
  void tapScreen(kl::Vec2 p) {
    kl::Input& in = w.engine.input();
    in.touches = {{0, p, kl::Vec2(0), Phase::Began}};
    in.pointerPressed = true;
    in.pointerHeld = true;
    in.pointerPosition = p;
    w.engine.frame(0.02f);
    in.beginFrame();
    in.touches.front().phase = Phase::Ended;
    in.pointerHeld = false;
    in.pointerReleased = true;
    w.engine.frame(0.02f);
    in.beginFrame();
  }
  void tapWorld(kl::Vec3 p) {
    const kl::Vec3 s = cam->worldToScreenPoint(p);
    tapScreen(kl::Vec2(s.x, s.y));
  }
  void buildOn(kl::GameObject& spot) {
    w.scene().instantiate(*turret, spot.transform().position(), kl::Quat(1, 0, 0, 0), &spot);
  }
};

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
  EXPECT_EQ(h.stats->currentCoin, 100);
  EXPECT_EQ(h.spotA->transform().childCount(), 2u);
  EXPECT_FALSE(h.buildMenu->activeSelf());
  EXPECT_TRUE(h.camCont->cameraMovementOn);
  h.hud->CreateTurret(0);  // no spot change: the same spot would take a second build...
  h.stats->currentCoin = 10;
  h.tapWorld(h.spotB->transform().position());
  h.hud->CreateTurret(0);  // ...but here too few coins: nothing built, the menu closes
  EXPECT_EQ(h.spotB->transform().childCount(), 1u);
  EXPECT_FALSE(h.buildMenu->activeSelf());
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
  h.hud->Maxuzaklik = 20;                        // the camera stands 30 above the spots
  h.tapWorld(h.spotA->transform().position());
  EXPECT_FALSE(h.buildMenu->activeSelf());
  EXPECT_FALSE(h.spotB->child(0)->activeSelf());  // the press still closed the menus
}

TEST(TapSelection, AnArmedRocketStrikeTakesTheNextTapWhateverItHits) {
  Hud h;
  h.stats->currentCoin = 500;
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
    kl::GameObject& ctrl = h.w.scene().createObject("ctrl");
    buttonCont& hud = ctrl.addComponent<buttonCont>();
    h.w.frames(1);
    h.w.engine.time().timeScale = 0;
    (hud.*c.op)();
    h.w.frames(40);  // 0.8 s
    EXPECT_EQ(h.w.engine.activeSceneIndex(), c.from);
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
  EXPECT_EQ(bonus->child(0)->getComponent<kl::Label>()->text, "+%25");
  EXPECT_EQ(malus->child(0)->getComponent<kl::Label>()->text, "-%10");
  EXPECT_EQ(bonus->getComponent<kl::Image>()->color, kl::Color::bytes(135, 125, 218));
  EXPECT_EQ(malus->getComponent<kl::Image>()->color, kl::Color::bytes(255, 128, 102));
  h.hud->GetEnemyCounterInfo();
  EXPECT_FALSE(h.bonusPanel->activeSelf());
  EXPECT_TRUE(h.camCont->cameraMovementOn);
  h.hud->GetEnemyCounterInfo();
  EXPECT_EQ(h.bonusContent->transform().childCount(), 1u);
}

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
  EXPECT_NEAR(fill->fillAmount, 0.75f, 0.01f);
  EXPECT_EQ(count->text, "15");
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(h.heroHolder->child(1)->child(3)->getComponent<kl::Label>()->text, "80");
  h.w.engine.time().timeScale = 0;  // paused: the count-down holds
  h.w.frames(50);
  EXPECT_EQ(count->text, "15");
  h.w.engine.time().timeScale = 3;
  h.w.seconds(5.2f / 3.f * 3.f, 0.02f);  // 15.6 s of game time at x3
  EXPECT_EQ(h.hud->heroPowers[0].timer, 0);
  EXPECT_TRUE(button->interactable);
  EXPECT_FALSE(count->gameObject().activeSelf());
  EXPECT_NEAR(fill->fillAmount, 1.f, 1e-5f);
}

}  // namespace
