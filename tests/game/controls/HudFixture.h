/*
 * Assembles a running HUD level in code and feeds it touches, so a test can act as a player and
 * then read the objects' state. The Hud constructor makes the templates, fills the scene, wires
 * the controllers and runs one frame, after which the level is ready for taps. tapWorld projects a
 * world point through the camera and hands it to tapScreen, which writes the engine's shared input
 * and runs two frames. Tests reach objects through Hud's raw pointers or by child index, so the
 * order in which children are created is part of the layout.
 */
#pragma once

// A small level for the HUD controller's tests: a top-down orthographic camera over the
// ground, two build spots, the level controller, and a HUD canvas in the layout the
// controller expects.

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

#include <memory>
#include <string>

namespace game::test {

// Scenes by build index, empty: enough to see which one a transition loads.
struct Builds : kl::SceneSource {
  int count = 3;
  int sceneCount() const override { return count; }
  std::unique_ptr<kl::Scene> buildScene(kl::Engine& e, int index) override {
    return std::make_unique<kl::Scene>(e, "scene", index);
  }
};

inline kl::GameObject& ui(kl::Scene& s, const std::string& name, kl::GameObject* parent, kl::Vec2 at, kl::Vec2 size) {
  kl::GameObject& o = s.createObject(name, parent);
  kl::Rect& r = o.addComponent<kl::Rect>();
  r.setAnchoredPosition(at);
  r.setSizeDelta(size);
  return o;
}

// A level with a top-down orthographic camera over the ground, two build spots, the level
// controller, and a HUD canvas in the layout the controller expects.
struct Hud {
  using Phase = kl::Input::Touch::Phase;
  // Declared first, so it is built before the templates made from its prototypes and destroyed
  // after them.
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
      // One positive and one negative entry, so the enemy panel gets a bonus cell of 25 and a
      // malus cell of 10.
      ai.bonusdmgs = {{EnemyType::riding, 25}, {EnemyType::monster, -10}};
    });
    // Tests read these children by index: 1 holds the bonus cells, 2 the malus cells.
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
    // Half the view height: 20 units over 720 pixels is 36 pixels a unit, so the spot at x = -5
    // appears at 640 - 180 = 460.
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
      // Fill and count cover the whole button but ignore raycasts, leaving presses to the button's
      // own image. Order matters here too: tests read fill, count and price as children 0, 1 and
      // 3.
      ui(s, "fill", &b, {0, 0}, {80, 80}).addComponent<kl::Image>().raycastTarget = false;
      ui(s, "count", &b, {0, 0}, {80, 80}).addComponent<kl::Label>().raycastTarget = false;
      ui(s, "icon", &b, {0, 0}, {1, 1});
      ui(s, "price", &b, {0, -50}, {80, 20}).addComponent<kl::Label>().raycastTarget = false;
    }
    // Centred and 300 wide, the open menu spans screen x 490 to 790, so the spots' centres at 460
    // and 820 stay free for taps.
    buildMenu = &ui(s, "buildMenu", hudRoot, {0, 0}, {300, 200});
    buildMenu->addComponent<kl::Image>();
    bonusPanel = &ui(s, "bonusPanel", hudRoot, {0, 0}, {600, 400});
    bonusPanel->setActive(false);
    bonusContent = &ui(s, "content", bonusPanel, {0, 0}, {600, 400});
    ui(s, "overlay", hudRoot, {0, 0}, {1, 1});

    kl::GameObject& ctrl = s.createObject("ctrl");
    // Kept inactive while the fields are set, so the activation below finds the wiring complete;
    // the starting cool-downs, for one, derive from heroPowers.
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
  // An empty spot has one child, its inactive menu. Placed at y = 1, the box reaches from 0 to 2.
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
    // The press flag is not reset by hand: beginFrame has to drop it yet keep the touch, whose
    // phase is changed next.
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
    // Places the turret directly, without selection or charge; as a child of the spot it follows
    // the menu, at index 1.
    w.scene().instantiate(*turret, spot.transform().position(), kl::Quat(1, 0, 0, 0), &spot);
  }
};

}  // namespace game::test
