#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Ref.h"

class buttonCont;
class cameraCont;

/// Serves the settings panel, the enemy-info panel and a main-menu button of a level's HUD.
class CanvasMaster : public kl::Component {
 public:
  kl::Ref<kl::GameObject> SettingsPnl;
  kl::Ref<kl::GameObject> EnemyInfoPnl;
  kl::Ref<cameraCont> camCont;
  kl::Ref<buttonCont> btnC;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;

  void SettingsOnOff();
  void EnemyInfoPnlOnOff();
  void ReturnToMainMenu();
};
