/*
 * Handles three HUD buttons: one toggles the settings panel and with it the camera's freedom to
 * move, one flips the enemy-info animator's "Open" flag, and one hands the return to the menu to
 * the scene's `buttonCont`, found in `started`.
 */
#include "game/controls/CanvasMaster.h"

#include "engine/anim/Animator.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "game/controls/buttonCont.h"
#include "game/controls/cameraCont.h"

void CanvasMaster::fields(kl::Fields& f) {
  f("SettingsPnl", SettingsPnl);
  f("EnemyInfoPnl", EnemyInfoPnl);
}

void CanvasMaster::methods(kl::Methods& m) {
  m("SettingsOnOff", &CanvasMaster::SettingsOnOff);
  m("EnemyInfoPnlOnOff", &CanvasMaster::EnemyInfoPnlOnOff);
  m("ReturnToMainMenu", &CanvasMaster::ReturnToMainMenu);
}

void CanvasMaster::started() {
  camCont = scene().findFirst<cameraCont>();
  btnC = scene().findFirst<buttonCont>();
}

void CanvasMaster::SettingsOnOff() {
  kl::GameObject* panel = SettingsPnl.get();
  if (!panel) return;
  const bool wasOpen = panel->activeSelf();
  panel->setActive(!wasOpen);
  // Closing the panel (`wasOpen` true) frees the camera, opening it holds the camera still.
  if (cameraCont* c = camCont.get()) c->cameraMovementOn = wasOpen;
}

void CanvasMaster::EnemyInfoPnlOnOff() {
  kl::GameObject* panel = EnemyInfoPnl.get();
  if (auto* a = panel ? panel->getComponent<kl::Animator>() : nullptr) a->setBool("Open", !a->getBool("Open"));
}

void CanvasMaster::ReturnToMainMenu() {
  // Loads scene 0 after one second of real time, so it works while paused.
  if (buttonCont* b = btnC.get()) b->startTransition(0, 1.f);
}
