/*
 * Runs a level's HUD and the taps on its world. `started` finds the HUD parts by their place in
 * the hierarchy and wires the hero buttons; `update` advances the hero timers and sends a press to
 * `handleTap`, which places a nuke, opens a turret's menu or opens the build panel. The build
 * place is shared through `pos` and `tr`. Speed changes go through `setSpeed`, and scene changes
 * through the `Transition` routine.
 */
#include "game/controls/buttonCont.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameStatsController.h"
#include "game/common/PaletteColor.h"
#include "game/common/Services.h"
#include "game/controls/cameraCont.h"
#include "game/profile/SaveLoad.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"

#include <algorithm>
#include <cstdlib>
#include <string>

void buttonCont::fields(kl::Fields& f) {
  f("turretPrefabs", turretPrefabs);
  f("CreativeModePanel", CreativeModePanel);
  f("enemyBonusPanel", enemyBonusPanel);
  f("enemyBonusContent", enemyBonusContent);
  f("bonusPrefabx", bonusPrefabx);
  f("bonusPrefaby", bonusPrefaby);
  f("enmySp", enmySp);
  f("Maxuzaklik", Maxuzaklik);
  // The range matches the steps `setSpeed` is given: 0 for paused, then 1 to 3.
  f("timeSpeed", timeSpeed, kl::Range{0, 3});
  f("speedTxt", speedTxt);
  f("gainMoneyCnvs", gainMoneyCnvs);
  f("heroPowers", heroPowers);
  f("nukeWarningSfx", nukeWarningSfx);
  f("warningPanel", warningPanel);
  f("arrowSfx", arrowSfx);
}

void buttonCont::methods(kl::Methods& m) {
  m("CreativeModeOnOff", &buttonCont::CreativeModeOnOff);
  m("speedUp", &buttonCont::speedUp);
  m("speedDown", &buttonCont::speedDown);
  m("speedZero", &buttonCont::speedZero);
  m("SetQuality", &buttonCont::SetQuality);
  m("SetHelpTurretBase", &buttonCont::SetHelpTurretBase);
  m("LoadNextLevel", &buttonCont::LoadNextLevel);
  m("Restart", &buttonCont::Restart);
  m("ReturnToMainmenu", &buttonCont::ReturnToMainmenu);
  m("GetEnemyCounterInfo", &buttonCont::GetEnemyCounterInfo);
  m("CreateTurret", &buttonCont::CreateTurret);
  m("UseHeroPower", &buttonCont::UseHeroPower);
}

// The HUD root is not a field of its own but is taken as the parent of the enemy bonus panel, so
// that panel must stay a direct child of it.
kl::GameObject* buttonCont::hudRoot() const {
  kl::GameObject* panel = enemyBonusPanel.get();
  return panel ? panel->parent() : nullptr;
}

void buttonCont::started() {
  gmStat = gameObject().getComponent<GameStatsController>();
  camCont = gameObject().getComponent<cameraCont>();
  kl::GameObject* root = hudRoot();
  // The layout is fixed by position: the hero buttons sit under the third child of the root's
  // second child, and the start/end animator is on the root's last child. Reordering the HUD
  // breaks these lookups.
  kl::GameObject* second = root ? root->child(1) : nullptr;
  heroBtnParent = second ? second->child(2) : nullptr;
  if (root && root->transform().childCount() > 0)
    startEndAnimator = root->child(root->transform().childCount() - 1)->getComponent<kl::Animator>();
  heroButtons.clear();
  if (kl::GameObject* holder = heroBtnParent.get())
    for (std::size_t i = 0; i < holder->transform().childCount(); ++i) {
      kl::Button* b = holder->child(i)->getComponent<kl::Button>();
      // A child without a button is stored as a null entry too, so that an index in `heroButtons`
      // remains the child's index and the id passed to `UseHeroPower`.
      heroButtons.emplace_back(b);
      if (b)
        b->addListener([self = kl::Ref<buttonCont>(this), i] {
          if (buttonCont* c = self.get()) c->UseHeroPower(static_cast<int>(i));
        });
    }
  // Starts the level with the build panel closed, which also frees the camera.
  CreativeModeOnOff(false);
  if (cameraCont* c = camCont.get()) c->cameraMovementOn = true;
  isEnemyInfoLoaded = false;
  initHeroPowers();
}

void buttonCont::update() {
  UpdateHeroPowerTimers();
  if (engine().input().pointerPressed) handleTap();
}

bool buttonCont::InteractWithUI() const {
  const kl::UiSystem* ui = engine().module<kl::UiSystem>();
  if (!ui) return false;
  const auto& touches = engine().input().touches;
  // Tests the pointer as well as the first finger, since the UI tracks touches by finger id.
  return ui->isPointerOverUi() || (!touches.empty() && ui->isPointerOverUi(touches.front().fingerId));
}

void buttonCont::handleTap() {
  // A press on the UI must stop here: going on would close the turret menu being pressed, or build
  // on the ground behind it.
  if (InteractWithUI()) return;
  const kl::Input& in = engine().input();
  const kl::Vec2 at = in.touches.empty() ? in.pointerPosition : in.touches.front().position;
  kl::Camera* cam = kl::Camera::main(scene());
  // Comes before the raycast, so that a tap on empty ground also closes open menus, and before
  // `EnableTBCanvas(true)` below, whose menu it would otherwise hide again.
  CloseAllTBUIs();
  kl::PhysicsWorld* world = game::physics(*this);
  if (!cam || !world) return;
  const auto hit = world->raycast(cam->screenPointToRay(at), Maxuzaklik);
  if (!hit) return;
  // While a nuke is being aimed, the tap picks its target whatever it hits, so this goes before
  // the check for a building spot.
  if (IsNuking) {
    PlaceNuke(hit->point);
    return;
  }
  kl::GameObject& spot = hit->gameObject();
  if (!spot.compareTag("spawnweapon")) return;
  // Occupied means a turret stands here. Counting the spot's children would also count a
  // level-up spark that outlives a sale, and leave a just-emptied spot unbuildable meanwhile.
  TurretBase* base = spot.getComponent<TurretBase>();
  // A spot without `TurretBase` has no turret reference to ask, so two or more children count as
  // occupied.
  if (base ? static_cast<bool>(base->CurrentTurret) : spot.transform().childCount() >= 2) {
    if (base) base->EnableTBCanvas(true);
    return;
  }
  pos = spot.transform().position();
  // The tap may hit the spot's side; the height is taken from the top of its bounds so that the
  // build place does not depend on where it was hit.
  pos.y = hit->bounds.max().y;
  tr = spot;
  CreativeModeOnOff(true);
}

void buttonCont::CloseAllTBUIs() {
  for (TurretBase* b : scene().findAll<TurretBase>(true))
    if (kl::GameObject* menu = b->TBCanvas.get()) menu->setActive(false);
}

// Panel and camera are switched together: the camera must not pan while the player chooses what to
// build.
void buttonCont::CreativeModeOnOff(bool On) {
  if (kl::GameObject* p = CreativeModePanel.get()) p->setActive(On);
  if (cameraCont* c = camCont.get()) c->cameraMovementOn = !On;
}

// Keeps the stored step, the label and the engine's time scale in agreement; writing `timeSpeed`
// alone would change neither the label nor the game's pace. Step 0 pauses.
void buttonCont::setSpeed(int step) {
  timeSpeed = step;
  if (kl::Label* l = speedTxt.get()) l->setText("x" + std::to_string(step));
  engine().time().timeScale = static_cast<float>(step);
}

void buttonCont::speedUp() {
  // From pause, 0 + 1 gives normal speed; at 3 the clamp keeps 3. The sounds are unmuted on each
  // call, because this is also the way out of a pause.
  setSpeed(std::clamp(timeSpeed + 1, 1, 3));
  if (auto* s = gameObject().getComponent<SaveLoad>()) s->UnMuteAllWeaponSounds();
}

void buttonCont::speedDown() {
  // Without this check the clamp would turn 0 - 1 into 1 and slowing down would resume a paused
  // game. At 1 the speed stays 1, so this never pauses.
  if (timeSpeed == 0) return;
  setSpeed(std::clamp(timeSpeed - 1, 1, 3));
}

void buttonCont::speedZero() {
  // A second press resumes through `speedUp`, which means at speed 1, not at the speed before the
  // pause.
  if (timeSpeed == 0) {
    speedUp();
    return;
  }
  setSpeed(0);
  if (auto* s = gameObject().getComponent<SaveLoad>()) s->MuteAllWweaponSounds();
}

void buttonCont::SetQuality(int level) {
  if (auto* s = gameObject().getComponent<SaveLoad>()) {
    s->SetQualityProperty(level);
    // The engine gets the level that `SaveLoad` holds after the call, not the raw argument.
    engine().setQualityLevel(s->qualityID);
  }
}

// Records a build place as `handleTap` does, but leaves the panel as it is. Without a collider the
// object's own position serves as the height.
void buttonCont::SetHelpTurretBase(kl::GameObject& trs) {
  pos = trs.transform().position();
  if (auto* c = trs.getComponent<kl::Collider>()) pos.y = c->bounds().max().y;
  tr = trs;
}

kl::Task buttonCont::Transition(int index, float wait) {
  if (kl::Animator* a = startEndAnimator.get()) a->setBool("hasEnded", true);
  // Real time, because a level may be left while the time scale is 0, when a scaled wait would not
  // end.
  co_await kl::waitRealtime(wait);
  engine().loadScene(index);
}

void buttonCont::startTransition(int index, float wait) { startRoutine(Transition(index, wait)); }

void buttonCont::LoadNextLevel() {
  const int i = engine().activeSceneIndex();
  // After the last scene it wraps to scene 0: with 5 scenes, 3 leads to 4, and 4 leads to 0.
  startTransition(i + 1 >= engine().sceneCount() ? 0 : i + 1);
}

void buttonCont::Restart() { startTransition(engine().activeSceneIndex()); }
void buttonCont::ReturnToMainmenu() { startTransition(0); }

namespace {
const kl::Color kBonusColour = kl::Color::bytes(135, 125, 218);
const kl::Color kMalusColour = kl::Color::bytes(255, 128, 102);
}  // namespace

// Toggles the bonus table and holds the camera while it is open. The first successful opening
// builds a row per turret and a cell per enemy bonus; later ones show the same rows again.
void buttonCont::GetEnemyCounterInfo() {
  kl::GameObject* panel = enemyBonusPanel.get();
  if (!panel) return;
  if (panel->activeSelf()) {
    panel->setActive(false);
    if (cameraCont* c = camCont.get()) c->cameraMovementOn = true;
    return;
  }
  panel->setActive(true);
  if (cameraCont* c = camCont.get()) c->cameraMovementOn = false;
  if (isEnemyInfoLoaded) return;
  TurretPrefabs* catalogue = turretPrefabs.get();
  kl::GameObject* content = enemyBonusContent.get();
  kl::Template* rowT = bonusPrefabx.get();
  kl::Template* cellT = bonusPrefaby.get();
  // Leaves `isEnemyInfoLoaded` false, so the next opening tries again.
  if (!catalogue || !content || !rowT || !rowT->root() || !cellT || !cellT->root()) return;
  const auto& table = catalogue->GetLookupTable();
  // Looks ids up from 0 upwards instead of iterating the table, so the rows follow id order
  // whatever order the table has. Ids without a usable turret are skipped.
  for (int k = 0; k < static_cast<int>(table.size()); ++k) {
    auto entry = table.find(k);
    kl::Template* t = entry == table.end() ? nullptr : entry->second.get();
    // The bonuses are read from the template's own first child, so no turret has to be created for
    // the table.
    kl::GameObject* head = t && t->root() ? t->root()->child(0) : nullptr;
    TurretAI* ai = head ? head->getComponent<TurretAI>() : nullptr;
    if (!ai) continue;
    kl::GameObject& row = scene().instantiate(*rowT, content);
    if (kl::GameObject* icon = row.child(0))
      if (auto* img = icon->getComponent<kl::Image>()) img->sprite = catalogue->GetSprite(k);
    for (const auto& [type, p] : ai->GetBonusDamageDict()) {
      // Child 0 of a row is the turret's icon, child 1 collects the bonuses and child 2 the
      // negative values.
      kl::GameObject* column = row.child(p < 0 ? 2 : 1);
      if (!column) continue;
      kl::GameObject& cell = scene().instantiate(*cellT, column);
      if (auto* bg = cell.getComponent<kl::Image>()) bg->color = p < 0 ? kMalusColour : kBonusColour;
      // A cell template with a PaletteColor takes the player's palette for these two colours.
      if (auto* paint = cell.getComponent<PaletteColor>()) {
        // Runs after the fixed colour was set above, so the palette's colour wins where the
        // component exists.
        paint->role = p < 0 ? "malusCell" : "bonusCell";
        paint->apply();
      }
      // Child 2, when the template has one, repeats the sign as an arrow: a cue beside the colour.
      if (kl::GameObject* c2 = cell.child(2))
        if (auto* l = c2->getComponent<kl::Label>()) l->setText(p < 0 ? "\u25BC" : "\u25B2");
      // The sign is written separately from the absolute value to put the percent sign between
      // them: -25 becomes "-%25", and 0 counts as a bonus, "+%0".
      if (kl::GameObject* c0 = cell.child(0))
        if (auto* l = c0->getComponent<kl::Label>())
          l->setText(std::string(p < 0 ? "-" : "+") + "%" + std::to_string(std::abs(p)));
      if (kl::GameObject* c1 = cell.child(1))
        if (auto* img = c1->getComponent<kl::Image>(); img && enmySp) {
          img->sprite = enmySp->GetEnemySprite(type);
          if (img->sprite) img->setNativeSize();
        }
    }
  }
  // Set only after the rows exist; without it each opening would add them a second time.
  isEnemyInfoLoaded = true;
}
