#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Label.h"
#include "game/profile/SaveLoad.h"
#include "game/profile/Worlds.h"
#include "game/turrets/TurretPrefabs.h"

#include <cstdint>
#include <vector>

/// The main menu's controller: switches between the four views (main, store, level selection,
/// settings), each with its virtual camera and its panels; browses the worlds; turns a tap on a
/// level button into the confirmation panel (open levels) or a refusal (closed ones); loads the
/// confirmed level behind the closing fade; resets the tutorial, copies the credits and
/// refreshes the store panel.
class MMButtonCont : public kl::Component {
 public:
  // Authored.
  kl::Ref<::Worlds> world;
  kl::Ref<TurretPrefabs> tp;
  std::int32_t startingSceneNumber = 1;
  kl::Ref<kl::GameObject> worldsHolder;
  kl::Ref<kl::VirtualCamera> mainCamera, storeCamera, levelSelectCamera, settingsCamera;
  kl::Ref<kl::GameObject> topPanel, buttonsPanel, levelSelectPanel, levelConfirmPanel, storePanel, settingsPanel;
  kl::Ref<kl::Label> creditsText;
  kl::Ref<kl::GameObject> lockedWorldPanel;
  kl::Ref<kl::Animator> startEndAnimator;
  float Maxuzaklik = 100.f;
  // Code.
  std::vector<kl::Ref<kl::GameObject>> Worlds;
  std::int32_t worldToLoad = 0, levelToLoad = 0;
  kl::Ref<SaveLoad> saveLoad;
  std::int32_t currentWorld = 0;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;
  void update() override;

  // The four view buttons: the "MenuNo" animation parameter and the cameras' priorities.
  void MenuButtonClicked() { showView(0); }
  void StoreButtonClicked() { showView(1); }
  void LevelSelectButtonClicked() { showView(2); }
  void SettingsButtonClicked() { showView(3); }
  /// Shows the panels of view `id` (0..3); other ids do nothing. 1 starts ResetStore.
  void MenuSetUI(int id);
  void ClearUIElements();
  /// The world arrows: next (true) or previous (false); writes the current world to the log.
  void LevelWorldSelection(bool next);
  /// Shows world panel `worldID` only, with the locked-world panel over it if `locked`.
  void LevelWorldSelection(int worldID, bool locked);
  void LevelConfirmPanelOnOff(bool On);
  /// The confirm button: the closing fade, then after 1 s of real time the chosen level.
  void LoadLevel();
  /// Build index of a level's scene: levels follow world by world from startingSceneNumber.
  int GetSceneBuildIndex(int worldID, int levelID) const;
  void ResetHelp();
  void CopyToBoard();
  void FillWorlds();
  /// The store-refresh sequence: store panel on, off, on, 0.01 s of game time apart.
  kl::Task ResetStore();
  /// Handles a press at a screen point: a level button's tap as the menu takes it.
  void tapAt(kl::Vec2 screenPoint);
  /// Whether the level (worldID, levelID) may be played with the progress in `world`.
  static bool isOpen(kl::Vec2 last, int worldID, int levelID);

 private:
  void showView(int id);
  kl::Task loadSequence(int buildIndex, float t);
  bool loading_ = false;
};
