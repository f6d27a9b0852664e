#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/turrets/TurretPrefabs.h"

#include <string>
#include <string_view>

class buttonCont;
class TurretAI;

/// The build menu's buttons: one per turret kind of the catalogue, showing the turret in its
/// selected skin, its name, its first level's damage, rate and range, and its build price; a
/// press builds it on the selected spot.
class TurretSelection : public kl::Component {
 public:
  kl::Ref<kl::Template> turretButton;
  kl::Ref<TurretPrefabs> turretPrefabs;
  kl::Ref<buttonCont> btnCont;

  void fields(kl::Fields& f) override;
  // Made as soon as the menu first shows, so the panel is never seen empty.
  void created() override { GetAndSetButtons(); }
  void GetAndSetButtons();
  /// A button's name from the template's: "Twin Gun Turret" reads "TWIN GUN".
  static std::string displayName(std::string_view templateName);
  /// "DMG 14\nRATE 1.3/s\nRANGE 5": damage per attack, attacks per second, range, at level 1.
  static std::string statsText(const TurretAI& ai);
};
