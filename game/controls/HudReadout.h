#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <string>

namespace kl {
class Image;
class Label;
class Template;
}  // namespace kl
class EnemySpawner;
class Palette;
class GameStatsController;

/// The battle's numbers at a glance, read from the level every frame and written only when they
/// change: the health as a number over its bar, the troop count ("TROOP 2/7") beside the
/// next-troop bar. It also makes the moments that change them felt: a leak flashes the health
/// bar and shows the health lost at the keep (the end of the path) with `leakPopUp`, and each
/// troop that starts arriving plays `troopSfx`. With a `palette`, the flash takes the colour of
/// `flashRole` in the player's palette; the number and the pop-up say the same without colour.
class HudReadout : public kl::Component {
 public:
  kl::Ref<kl::Label> healthTxt;
  kl::Ref<kl::Label> troopTxt;
  kl::Ref<kl::Image> healthFill;  ///< flashed on a leak
  kl::Color flashColor = kl::Color::bytes(255, 240, 240);
  kl::Ref<Palette> palette;  ///< when set, `flashRole` replaces `flashColor`
  std::string flashRole = "leakFlash";
  float flashSeconds = 0.6f;
  kl::Ref<kl::Template> leakPopUp;  ///< world label (child 0, then its child 1) at the keep
  kl::Ref<kl::Template> troopSfx;

  kl::Ref<GameStatsController> gmStat;
  kl::Ref<EnemySpawner> spawner;

  void fields(kl::Fields& f) override;
  void started() override;
  void update() override;

  /// "TROOP 2/7": the troop under way (counted from 1; 0 before the first) of all troops.
  static std::string troopText(int currentTroopNumber, int troops, const std::string& word = "TROOP");
  /// The health as shown: whole points, rounded up so that a sliver left never reads 0.
  static std::string healthText(float health);

 private:
  void leaked(float lost);
  float lastHealth_ = -1.f;
  int lastTroop_ = -2;
  float flashLeft_ = 0.f;
  kl::Color fillColor_, flash_;
};
