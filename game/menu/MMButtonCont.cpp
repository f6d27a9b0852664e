/*
 * Drives the menu's views, world browsing and level start. A view change has two halves: showView
 * sets the animation parameter and the cameras, while MenuSetUI, registered to be called by name,
 * sets the panels. A level start runs from update through tapAt, which stores the choice in
 * worldToLoad and levelToLoad, to LoadLevel, which turns that pair into a scene index and starts
 * loadSequence. The loading_ flag closes this path to further input once a load has begun.
 */
#include "game/menu/MMButtonCont.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/common/Services.h"
#include "game/profile/levelHandler.h"

#include <array>
#include <string>

void MMButtonCont::fields(kl::Fields& f) {
  Component::fields(f);
  f("world", world);
  f("tp", tp);
  f("startingSceneNumber", startingSceneNumber);
  f("worldsHolder", worldsHolder);
  f("mainCamera", mainCamera);
  f("storeCamera", storeCamera);
  f("levelSelectCamera", levelSelectCamera);
  f("settingsCamera", settingsCamera);
  f("topPanel", topPanel);
  f("buttonsPanel", buttonsPanel);
  f("levelSelectPanel", levelSelectPanel);
  f("levelConfirmPanel", levelConfirmPanel);
  f("storePanel", storePanel);
  f("settingsPanel", settingsPanel);
  f("creditsText", creditsText);
  f("lockedWorldPanel", lockedWorldPanel);
  f("startEndAnimator", startEndAnimator);
  f("Maxuzaklik", Maxuzaklik);
}

void MMButtonCont::methods(kl::Methods& m) {
  m("MenuButtonClicked", &MMButtonCont::MenuButtonClicked);
  m("StoreButtonClicked", &MMButtonCont::StoreButtonClicked);
  m("LevelSelectButtonClicked", &MMButtonCont::LevelSelectButtonClicked);
  m("SettingsButtonClicked", &MMButtonCont::SettingsButtonClicked);
  m("MenuSetUI", &MMButtonCont::MenuSetUI);
  m("ClearUIElements", &MMButtonCont::ClearUIElements);
  // The cast picks the overload for the arrows; the name alone would be ambiguous.
  m("LevelWorldSelection", static_cast<void (MMButtonCont::*)(bool)>(&MMButtonCont::LevelWorldSelection));
  m("LevelConfirmPanelOnOff", &MMButtonCont::LevelConfirmPanelOnOff);
  m("LoadLevel", &MMButtonCont::LoadLevel);
  m("ResetHelp", &MMButtonCont::ResetHelp);
  m("CopyToBoard", &MMButtonCont::CopyToBoard);
}

namespace {
void show(const kl::Ref<kl::GameObject>& panel, bool on) {
  if (kl::GameObject* p = panel.get()) p->setActive(on);
}
}  // namespace

// FillWorlds has to run before LevelWorldSelection, which can only show panels already in the
// list. The menu opens on the world of the last level reached, or on world 0 when no campaign is
// set.
void MMButtonCont::started() {
  saveLoad = gameObject().getComponent<SaveLoad>();
  FillWorlds();
  if (TurretPrefabs* t = tp.get()) t->SetTBLenght();
  show(topPanel, true);
  show(buttonsPanel, true);
  show(levelSelectPanel, false);
  const kl::Vec2 last = world ? world->GetLastLevel() : kl::Vec2(0.f);
  LevelWorldSelection(static_cast<int>(last.x), false);
}

// The order of the holder's children is what ties panels to world ids: child 0 is world 0, and so
// on. Clearing first keeps a second call from listing panels twice.
void MMButtonCont::FillWorlds() {
  Worlds.clear();
  if (kl::GameObject* holder = worldsHolder.get())
    for (std::size_t k = 0; k < holder->transform().childCount(); ++k)
      Worlds.emplace_back(&holder->transform().child(k)->gameObject());
}

// The ids follow the order of the camera array, so 2 gives the level selection camera priority 100
// and the other three 10. Views without a camera or an animator are skipped quietly.
void MMButtonCont::showView(int id) {
  if (kl::Animator* a = gameObject().getComponent<kl::Animator>()) a->setInteger("MenuNo", id);
  const std::array<kl::VirtualCamera*, 4> cams{mainCamera.get(), storeCamera.get(), levelSelectCamera.get(),
                                               settingsCamera.get()};
  for (std::size_t k = 0; k < cams.size(); ++k)
    if (cams[k]) cams[k]->priority = static_cast<int>(k) == id ? 100 : 10;
}

void MMButtonCont::MenuSetUI(int id) {
  // Panels: buttons, top, level selection, level confirmation, store, settings. -1: untouched.
  static constexpr int table[4][6] = {
      {1, 1, 0, 0, 0, 0},
      {0, 1, 0, 0, -1, 0},
      {0, 1, 1, 0, 0, 0},
      {0, 0, 0, 0, 0, 1},
  };
  // The id indexes the table directly, so anything outside its four rows must stop here.
  if (id < 0 || id > 3) return;
  const std::array<kl::Ref<kl::GameObject>*, 6> panels{&buttonsPanel,      &topPanel,   &levelSelectPanel,
                                                       &levelConfirmPanel, &storePanel, &settingsPanel};
  for (std::size_t k = 0; k < panels.size(); ++k)
    if (table[id][k] >= 0) show(*panels[k], table[id][k] == 1);
  // The store row holds -1 for the store panel because this routine does the switching of it.
  if (id == 1) startRoutine(ResetStore());
}

void MMButtonCont::ClearUIElements() {
  for (auto* p : {&topPanel, &buttonsPanel, &levelSelectPanel, &levelConfirmPanel, &storePanel, &settingsPanel})
    show(*p, false);
}

kl::Task MMButtonCont::ResetStore() {
  show(storePanel, true);
  co_await kl::wait(0.01f);
  show(storePanel, false);
  co_await kl::wait(0.01f);
  show(storePanel, true);
}

// An id without a panel hides all the world panels, yet still becomes currentWorld, from which the
// arrows count.
void MMButtonCont::LevelWorldSelection(int worldID, bool locked) {
  for (const auto& w : Worlds) show(w, false);
  if (worldID >= 0 && worldID < static_cast<int>(Worlds.size())) show(Worlds[static_cast<std::size_t>(worldID)], true);
  currentWorld = worldID;
  show(lockedWorldPanel, locked);
}

// Going forward, worlds up to the last one reached open normally and later ones show as locked.
// With world 1 reached out of four, next leads from 0 to 1 open, then to 2 and 3 locked, and at 3
// it stays. Going back stops at world 0.
void MMButtonCont::LevelWorldSelection(bool next) {
  const int cw = currentWorld;
  if (next) {
    const int lx = world ? static_cast<int>(world->GetLastLevel().x) : 0;
    if (cw < lx)
      LevelWorldSelection(cw + 1, false);
    else if (world && cw + 1 < world->GetWorldCount())
      LevelWorldSelection(cw + 1, true);
  } else if (cw >= 1) {
    LevelWorldSelection(cw - 1, false);
  }
  kl::log(std::to_string(currentWorld));
}

void MMButtonCont::LevelConfirmPanelOnOff(bool On) { show(levelConfirmPanel, On); }

// A name before :: is looked up among types and namespaces only, so Worlds means the campaign
// class here and not the member list of panels.
bool MMButtonCont::isOpen(kl::Vec2 last, int worldID, int levelID) {
  return Worlds::levelIsOpen(last, worldID, levelID);
}

void MMButtonCont::update() {
  const kl::Input& in = engine().input();
  if (!in.pointerPressed) return;
  // A press on a button of the interface belongs to it, not to a level button the camera may
  // see behind it (the views glide past the level map, and the confirmation panel lies over it).
  if (const kl::UiSystem* ui = engine().module<kl::UiSystem>()) {
    if (ui->isPointerOverUi() || (!in.touches.empty() && ui->isPointerOverUi(in.touches.front().fingerId))) return;
  }
  // The first touch is the one tested against the interface above, so its position must be the one
  // used here.
  tapAt(in.touches.empty() ? in.pointerPosition : in.touches.front().position);
}

// Casts a ray from the main camera and looks only at the object it hits: that object itself must
// carry both the "levelSelection" tag and the levelHandler. Anything else in front within
// Maxuzaklik units swallows the tap, and the choice stays as it was.
void MMButtonCont::tapAt(kl::Vec2 screenPoint) {
  // The confirmation panel is modal, and a chosen level stays chosen while it loads.
  if (loading_) return;
  if (kl::GameObject* p = levelConfirmPanel.get(); p && p->activeInHierarchy()) return;
  kl::Camera* cam = kl::Camera::main(scene());
  kl::PhysicsWorld* physics = game::physics(*this);
  if (!cam || !physics) return;
  const auto hit = physics->raycast(cam->screenPointToRay(screenPoint), Maxuzaklik);
  if (!hit || !hit->gameObject().compareTag("levelSelection")) return;
  const levelHandler* lh = hit->gameObject().getComponent<levelHandler>();
  if (!lh) return;
  const kl::Vec2 last = world ? world->GetLastLevel() : kl::Vec2(0.f);
  // A refused tap also drops an earlier choice, putting both ids back to 0.
  if (!isOpen(last, lh->worldID, lh->levelID)) {
    kl::log("No, you can't!");
    worldToLoad = 0;
    levelToLoad = 0;
    return;
  }
  show(levelConfirmPanel, true);
  worldToLoad = lh->worldID;
  levelToLoad = lh->levelID;
}

// Works on the ids tapAt stored. The panel closes first, so it is gone whether the load starts or
// is turned down. Index 0 is turned down too, as levels have to start at scene 1 or later.
void MMButtonCont::LoadLevel() {
  show(levelConfirmPanel, false);
  if (loading_) return;
  const int index = GetSceneBuildIndex(worldToLoad, levelToLoad);
  if (index < 1 || index >= engine().sceneCount()) {
    // A level the campaign lists but the build does not hold: stay in the menu rather than
    // close the fade on a scene that never comes.
    kl::diagnostic("MMButtonCont: world " + std::to_string(worldToLoad) + " level " + std::to_string(levelToLoad) +
                   " would be scene " + std::to_string(index) + ", which the build list does not have");
    return;
  }
  // Set before the routine starts, so that a second confirmation during the fade returns above and
  // cannot queue another load.
  loading_ = true;
  startRoutine(loadSequence(index, 1.f));
}

// The fade animator is optional; without it the wait and the load still take place.
kl::Task MMButtonCont::loadSequence(int buildIndex, float t) {
  if (kl::Animator* a = startEndAnimator.get()) a->setBool("hasEnded", true);
  co_await kl::waitRealtime(t);
  engine().loadScene(buildIndex);
}

// Adds the lengths of all earlier worlds. With startingSceneNumber 1 and a first world of 10
// levels, world 1 level 2 is scene 1 + 2 + 10 = 13. Adding a level to a world therefore shifts the
// scenes of every world after it, and the build list must keep the same order.
int MMButtonCont::GetSceneBuildIndex(int worldID, int levelID) const {
  int index = startingSceneNumber + levelID;
  // Inside the class a plain Worlds would find the member list, so the campaign class needs the
  // leading ::.
  if (const ::Worlds* w = world.get())
    for (int k = 0; k < worldID; ++k) index += w->GetWorldLenght(k);
  return index;
}

// Clears help1 to help3 and then loads scene 0; the load happens even when there are no
// preferences to write.
void MMButtonCont::ResetHelp() {
  if (kl::Preferences* p = game::preferences(*this))
    for (int i = 1; i <= 3; ++i) p->setInt("help" + std::to_string(i), 0);
  engine().loadScene(0);
}

void MMButtonCont::CopyToBoard() {
  const kl::Label* credits = creditsText.get();
  kl::PlatformServices* services = engine().module<kl::PlatformServices>();
  if (credits && services) services->clipboard().setText(credits->text);
}
