#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/controls/HeroPowers.h"
#include "game/turrets/TurretPrefabs.h"

#include <array>
#include <cstdint>
#include <vector>

class EnemySpawner;
class GameStatsController;
class cameraCont;

/// The battle HUD controller: turns taps into selections (build spots, an armed rocket strike),
/// owns the game speed, the quality setting, the level transitions, the enemy-counter panel,
/// the build operation and the hero powers.
class buttonCont : public kl::Component {
 public:
  /// One hero power: the same record as a HeroPowers table's.
  using HeroPower = HeroPowers::HeroPower;

  // Authored.
  kl::Ref<TurretPrefabs> turretPrefabs;
  kl::Ref<kl::GameObject> CreativeModePanel;
  kl::Ref<kl::GameObject> enemyBonusPanel;
  kl::Ref<kl::GameObject> enemyBonusContent;
  kl::Ref<kl::Template> bonusPrefabx;
  kl::Ref<kl::Template> bonusPrefaby;
  kl::Ref<EnemySpawner> enmySp;
  float Maxuzaklik = 100.f;
  std::int32_t timeSpeed = 1;
  kl::Ref<kl::Label> speedTxt;
  kl::Ref<kl::Template> gainMoneyCnvs;
  std::vector<HeroPower> heroPowers;
  kl::Ref<kl::Template> nukeWarningSfx;
  kl::Ref<kl::Template> warningPanel;
  kl::Ref<kl::Template> arrowSfx;
  // Code.
  bool isEnemyInfoLoaded = false;
  kl::Ref<kl::GameObject> heroBtnParent;
  std::vector<kl::Ref<kl::Button>> heroButtons;
  kl::Ref<kl::Animator> startEndAnimator;
  bool IsNuking = false;
  kl::Ref<cameraCont> camCont;
  kl::Ref<GameStatsController> gmStat;
  kl::Vec3 pos{0.f};
  kl::Ref<kl::GameObject> tr;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;
  void update() override;

  bool InteractWithUI() const;
  void CloseAllTBUIs();
  void CreativeModeOnOff(bool On);
  void speedUp();
  void speedDown();
  void speedZero();
  void SetQuality(int level);
  void SetHelpTurretBase(kl::GameObject& trs);
  void LoadNextLevel();
  void Restart();
  void ReturnToMainmenu();
  void GetEnemyCounterInfo();
  /// Starts a transition: the overlay closes, and after `wait` real seconds scene `index` loads.
  void startTransition(int index, float wait = 1.f);

  // Building (build menu).
  void CreateTurret(int id);

  // Hero powers.
  void UseHeroPower(int ID);
  void UpdateHeroPowerTimers();
  void SetTimers(int id);
  std::array<float, 2> GetTimerRatio(int id) const;
  /// The points the arrow volley falls on, along the path's way-points.
  static std::vector<kl::Vec3> volleyPath(const std::vector<kl::Vec3>& wayPoints);
  kl::Task FireArrows(std::vector<kl::Vec3> points);
  /// Places an armed rocket strike at `p` (a tap while IsNuking).
  void PlaceNuke(kl::Vec3 p);

 private:
  kl::GameObject* hudRoot() const;
  void setSpeed(int step);
  void handleTap();
  kl::Task Transition(int index, float wait);
  void initHeroPowers();
};
