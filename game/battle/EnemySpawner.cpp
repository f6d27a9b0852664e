/*
 * Sends troops of enemies into the scene and keeps the next-troop button and the upcoming-troop
 * panel in step with them. SpawnNextTroop moves the troop number on, starts the timed routine
 * Spawn and shows the troop after it. Spawn takes its place from the way-point map and its
 * templates from the Prefabs asset, then clears isSpawning and enables the button when it is done.
 * GameManager drives this through SpawnNextTroop and asks CheckForNextTroop whether a troop is
 * left.
 */
#include "game/battle/EnemySpawner.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/battle/WayPointMap.h"
#include "game/controls/buttonCont.h"
#include "game/enemies/EnemyStats.h"

#include <string>

// height is the one number here without the not-negative rule, so a group may also start below the
// spawn point.
void EnemySpawner::Unit::fields(kl::Fields& f) {
  f("worldID", worldID, kl::kNotNegative);
  f("enemyType", enemyType);
  f("count", count, kl::kNotNegative);
  f("enemyLevel", enemyLevel, kl::kNotNegative);
  f("timeForNext", timeForNext, kl::kNotNegative);
  f("height", height);
}

void EnemySpawner::Troops::fields(kl::Fields& f) { f("units", units); }

// The icon map, the way-point map, the button controller and isSpawning are not listed, because
// they are worked out at run time.
void EnemySpawner::fields(kl::Fields& f) {
  f("troops", troops);
  f("prefabs", prefabs);
  f("currentTroopNumber", currentTroopNumber, kl::kNotNegative);
  f("NextTroopButton", NextTroopButton);
  f("enemyInfoBtn", enemyInfoBtn);
  f("enemyInfoList", enemyInfoList);
  f("enemyIcons", enemyIcons);
}

void EnemySpawner::setButton(bool interactable) {
  if (kl::Button* b = NextTroopButton.get()) b->setInteractable(interactable);
}

void EnemySpawner::created() {
  wpMap = gameObject().getComponent<WayPointMap>();
  setButton(true);
  enemyIconsDict.clear();
  // The position in the list is the key: the icon at index 0 belongs to the enemy type with value
  // 0, so the list must follow the order of the enum.
  for (std::size_t k = 0; k < enemyIcons.size(); ++k) enemyIconsDict[static_cast<EnemyType>(k)] = enemyIcons[k];
}

void EnemySpawner::started() {
  btnCont = scene().findFirst<buttonCont>();
  SetEnemyInfo(0);
}

// Not a pure question: a number past the last troop also disables the button. With three troops, 2
// passes and 3 does not. The size is cast before the subtraction, so an empty list compares with
// -1 and troop 0 is refused.
bool EnemySpawner::CheckForNextTroop(int troopNumber) {
  if (troopNumber <= static_cast<int>(troops.size()) - 1) return true;
  setButton(false);
  return false;
}

void EnemySpawner::SpawnNextTroop() {
  if (isSpawning) return;
  ++currentTroopNumber;
  if (!CheckForNextTroop(currentTroopNumber)) {
    setButton(false);
    return;
  }
  // The flag and the button are set before the routine starts because Spawn resets both at its
  // end, and a troop without enemies gets there without a single wait.
  isSpawning = true;
  setButton(false);
  startRoutine(Spawn());
  SetEnemyInfo(currentTroopNumber + 1);
}

kl::Task EnemySpawner::Spawn() {
  // A copy: the troop list is authored data, but a sequence must not depend on it staying put.
  const Troops troop = troops[static_cast<std::size_t>(currentTroopNumber)];
  for (const Unit& u : troop.units) {
    for (int j = 0; j < u.count; ++j) {
      // The map, spawn point and template are fetched anew for each enemy, since the scene may
      // have changed during the wait before it.
      WayPointMap* map = wpMap.get();
      kl::GameObject* spawn = map ? map->GetSpawnPoint() : nullptr;
      kl::Template* t = prefabs ? prefabs->GetPrefab(u.worldID, u.enemyType) : nullptr;
      if (spawn && t && t->root()) {
        const kl::Vec3 p = spawn->transform().position();
        kl::GameObject& enemy = scene().instantiate(*t, kl::Vec3(p.x, p.y + u.height, p.z), kl::Quat(1, 0, 0, 0));
        if (EnemyStats* stats = enemy.getComponent<EnemyStats>()) stats->SetLevelAndStats(u.enemyLevel);
      } else if (!spawn) {
        kl::diagnostic("EnemySpawner on " + gameObject().path() + ": no spawn point (the way-point map is empty)");
      }
      // Waits even when nothing could be made, and after the last enemy too. Three enemies with
      // timeForNext 1 therefore hold isSpawning for about three seconds.
      co_await kl::wait(u.timeForNext);
    }
  }
  isSpawning = false;
  // Enabled even after the last troop; GameManager's check in its next update disables it again
  // when nothing is left to send.
  setButton(true);
}

kl::Sprite* EnemySpawner::GetEnemySprite(EnemyType type) const {
  auto it = enemyIconsDict.find(type);
  return it == enemyIconsDict.end() ? nullptr : it->second.get();
}

void EnemySpawner::SetEnemyInfo(int trpNo) {
  kl::Rect* list = enemyInfoList.get();
  if (!list) return;
  kl::GameObject& content = list->gameObject();
  // Copy: removal leaves the children in place until the end of the frame.
  for (std::size_t i = 0; i < content.transform().childCount(); ++i) scene().remove(*content.child(i));
  // Tested after the old rows are removed, so asking for the troop after the last one leaves the
  // panel empty.
  if (trpNo < 0 || trpNo >= static_cast<int>(troops.size())) return;
  kl::Template* row = enemyInfoBtn.get();
  if (!row || !row->root()) return;
  for (const Unit& u : troops[static_cast<std::size_t>(trpNo)].units) {
    kl::GameObject& r = scene().instantiate(*row, &content);
    auto label = [&](std::size_t child) -> kl::Label* {
      kl::GameObject* c = r.child(child);
      return c ? c->getComponent<kl::Label>() : nullptr;
    };
    // Levels are stored from zero and shown from one, so enemyLevel 0 reads "1 LVL".
    if (kl::Label* l = label(0)) l->setText(std::to_string(u.enemyLevel + 1) + " LVL");
    if (kl::Label* l = label(2)) l->setText(std::to_string(u.count));
    if (kl::Button* b = r.getComponent<kl::Button>())
      b->addListener([self = kl::Ref<EnemySpawner>(this)] {
        if (EnemySpawner* s = self.get())
          if (buttonCont* c = s->btnCont.get()) c->GetEnemyCounterInfo();
      });
    if (kl::Sprite* icon = GetEnemySprite(u.enemyType)) {
      kl::GameObject* holder = r.child(1);
      kl::GameObject* iconObject = holder ? holder->child(0) : nullptr;
      if (kl::Image* img = iconObject ? iconObject->getComponent<kl::Image>() : nullptr) {
        img->sprite = icon;
        img->setNativeSize();
      }
    }
  }
}
