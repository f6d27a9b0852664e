#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Rect.h"

class EnemySpawner;
class GameStatsController;

/// The clock of a level: counts the scaled seconds since the last troop, shows them on the troop
/// bar, sends the next troop when the interval runs out or the player calls it early (paying an
/// early-call bonus), and shows the two first-time help prompts until acknowledged.
class GameManager : public kl::Component {
 public:
  float timeBetweenSpawns = 30.f;
  kl::Ref<kl::Rect> foreGround;
  // Code.
  kl::Ref<GameStatsController> GmSCnt;
  kl::Ref<kl::GameObject> helpNextBtn;
  kl::Ref<kl::GameObject> helpPauseGame;
  float timeSinceLastSpawn = 0.f;
  kl::Ref<EnemySpawner> Spawner;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;
  void update() override;

  bool CheckForNextTroop();
  void SpawnNextTroop();
  void NoNeedHelp(int id);
  void UpdateTimeToNextTroop();

 private:
  kl::Vec3 popUpPosition() const;
};
