#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Sprite.h"
#include "game/battle/Prefabs.h"
#include "game/common/EnemyType.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class WayPointMap;
class buttonCont;

// Design note: troop spawning.
// A troop is an ordered list of groups; the timed sequence Spawn makes each group's enemies one
// after another at the spawn point, waiting `timeForNext` scaled seconds after each, so a
// frozen game pauses a troop between two enemies. At most one sequence runs (isSpawning), and
// the next-troop button is disabled while it does. The upcoming-troop panel lists the troop
// after the one being sent, one row per group.
class EnemySpawner : public kl::Component {
 public:
  struct Unit {
    std::int32_t worldID = 0;
    EnemyType enemyType = EnemyType::walking;
    std::int32_t count = 0;
    std::int32_t enemyLevel = 0;
    float timeForNext = 1.f;
    float height = 0.f;
    void fields(kl::Fields& f);
  };
  struct Troops {
    std::vector<Unit> units;
    void fields(kl::Fields& f);
  };

  std::vector<Troops> troops;
  kl::Ref<Prefabs> prefabs;
  std::int32_t currentTroopNumber = -1;
  kl::Ref<kl::Button> NextTroopButton;
  kl::Ref<kl::Template> enemyInfoBtn;
  kl::Ref<kl::Rect> enemyInfoList;
  std::vector<kl::Ref<kl::Sprite>> enemyIcons;
  // Code.
  std::map<EnemyType, kl::Ref<kl::Sprite>> enemyIconsDict;
  kl::Ref<WayPointMap> wpMap;
  bool isSpawning = false;
  kl::Ref<buttonCont> btnCont;

  void fields(kl::Fields& f) override;
  void created() override;
  void started() override;

  bool CheckForNextTroop(int troopNumber);
  void SpawnNextTroop();
  void SetEnemyInfo(int trpNo);
  kl::Sprite* GetEnemySprite(EnemyType type) const;
  std::int32_t GetCurrentTroopNumber() const { return currentTroopNumber; }
  kl::Task Spawn();

 private:
  void setButton(bool interactable);
};
