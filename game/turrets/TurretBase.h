#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Label.h"

#include <string>

class GameStatsController;
class TurretAI;

/// A build spot: holds one turret, shows its upgrade/sell menu with the range ring, levels the
/// turret up for coins and sells it for a refund. Layout (child positions):
///   spot / 0 menu / 0 actions / 0 level-up button / 2 / 0 cost label
///                             / 1 sell button     / 2 / 0 refund label
///                             / 2 level display   / 1 level label
///        / 0 menu / 1 range ring
///   spot / 1 the built turret's template root
class TurretBase : public kl::Component {
 public:
  kl::Ref<TurretAI> CurrentTurret;
  kl::Ref<kl::GameObject> TBCanvas;
  kl::Ref<GameStatsController> gmStat;
  kl::Ref<kl::Label> levelTxt;
  kl::Ref<kl::Label> sellPriceTxt;
  kl::Ref<kl::Label> upgradePriceTxt;
  kl::Ref<kl::Template> levelUpEffect;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;

  void UpdateCurrentTurret(TurretAI* _turret);
  void CurrentTurretLevelUp();
  void DestroyCurrentTurret();
  void EnableTBCanvas(bool On);
  void SetButtonProperties();

  /// Level-up cost: the build price times 0.75, charged truncated, shown unrounded.
  static float LevelUpCost(int price) { return static_cast<float>(price) * 0.75f; }
  static int SellRefund(int price) { return price / 2; }
  /// "-75", "-37.5": the shortest decimal form of the cost.
  static std::string costText(float cost);

 private:
  void findLayout();
  void refreshLevel();
};
