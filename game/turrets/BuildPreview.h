#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Label.h"

#include <string>

class TurretBase;
class TurretSelection;
class buttonCont;

/// Lets the player weigh a turret before buying it: while a build button is held down for
/// holdSeconds (real time, so it also works in a paused game), the selected spot shows that
/// turret's range ring and the menu's title reads its name, damage, rate and range. Releasing on
/// the button builds as a tap does (the button's own click, at once: a quick tap never waits for
/// the preview); sliding off hides the preview and releasing away builds nothing. The ring is
/// the spot's own (its menu's second child), shown without the menu's buttons.
class BuildPreview : public kl::Component {
 public:
  kl::Ref<TurretSelection> buttons;  ///< the build buttons' holder
  kl::Ref<kl::Label> title;          ///< shows the numbers while a preview is up
  float holdSeconds = 0.25f;
  kl::Ref<buttonCont> btnCont;

  void fields(kl::Fields& f) override;
  void started() override;
  void update() override;
  void disabled() override { hide(); }

  /// The build button held long enough to preview, or -1.
  int previewing() const { return shown_; }
  /// "GUN · DMG 10 · RATE 1/s · RANGE 5" for turret `id` of the catalogue, in the scene's language.
  std::string readout(int id) const;

 private:
  void show(int id);
  void hide();

  int held_ = -1;  // the button the held pointer went down on
  double heldSince_ = 0;
  int shown_ = -1;
  kl::Ref<kl::GameObject> spot_;  // the spot whose ring shows
  std::string titleText_;
};
