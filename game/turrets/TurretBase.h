#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

#include <string>
#include <vector>

class GameStatsController;
class TurretAI;

/// A build spot: holds one turret, shows its upgrade/sell menu with the range ring, levels the
/// turret up for coins, sells it for a refund and switches its targeting rule. Layout (child
/// positions):
///   spot / 0 menu / 0 actions / 0 level-up button / 2 / 0 cost label
///                             / 1 sell button     / 1 confirm label (shown while a sale waits)
///                                                 / 2 / 0 refund label
///                             / 2 level display   / 1 level label
///                             / 3 targeting button / 0 icon, 1 label
///        / 0 menu / 1 range ring
///   spot / 1 the built turret's template root
/// Selling takes two taps: the first turns the sell button into "confirm" with the refund, a
/// second within sellConfirmSeconds sells. The wait is in real time, so it also runs out while
/// the game is paused; a level-up, a change of targeting rule or the menu closing calls it off.
class TurretBase : public kl::Component {
 public:
  kl::Ref<TurretAI> CurrentTurret;
  kl::Ref<kl::GameObject> TBCanvas;
  kl::Ref<GameStatsController> gmStat;
  kl::Ref<kl::Label> levelTxt;
  kl::Ref<kl::Label> sellPriceTxt;
  kl::Ref<kl::Label> upgradePriceTxt;
  kl::Ref<kl::Template> levelUpEffect;
  /// One icon per targeting rule, in the order of TurretAI::TargetPriority.
  std::vector<kl::Ref<kl::Sprite>> priorityIcons;
  float sellConfirmSeconds = 2.f;
  kl::Ref<kl::Label> sellConfirmTxt;
  kl::Ref<kl::Label> priorityTxt;
  kl::Ref<kl::Image> priorityIcon;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;
  void update() override;

  void UpdateCurrentTurret(TurretAI* _turret);
  void CurrentTurretLevelUp();
  /// The sale itself: refund, the turret goes, the menu closes.
  void DestroyCurrentTurret();
  /// Sell button handler: the first tap asks for confirmation, a second tap in time sells.
  void SellPressed();
  /// Targeting button handler: the turret's next targeting rule.
  void CycleTargetPriority();
  bool isSellPending() const { return sellPendingSince_ >= 0; }
  /// The short label of a targeting rule, in English ("FIRST", "LAST", ...).
  static const char* priorityLabel(int priority);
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
  void refreshPriority();
  void setSellPending(bool on);
  double sellPendingSince_ = -1;  // real time of the first tap, or -1
};
