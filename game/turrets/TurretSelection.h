#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/turrets/TurretPrefabs.h"

class buttonCont;

/// The build menu's buttons: one per turret kind of the catalogue, showing the turret in its
/// selected skin and its build price; a press builds it on the selected spot.
class TurretSelection : public kl::Component {
 public:
  kl::Ref<kl::Template> turretButton;
  kl::Ref<TurretPrefabs> turretPrefabs;
  kl::Ref<buttonCont> btnCont;

  void fields(kl::Fields& f) override;
  // Made as soon as the menu first shows, so the panel is never seen empty.
  void created() override { GetAndSetButtons(); }
  void GetAndSetButtons();
};
