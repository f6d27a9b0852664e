#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Label.h"
#include "engine/ui/Rect.h"
#include "game/profile/SFXTable.h"

#include <cstdint>
#include <vector>

class GameManager;
class SaveLoad;

/// The player's health and coins in a battle, and how the level ends. Every coin change goes
/// through here and is shown on the coin counter and as a money pop-up in the world; enemies at
/// the end of the path take health; the win check decides the stars and records them.
class GameStatsController : public kl::Component {
 public:
  // Authored.
  std::int32_t WorldID = 0;
  std::int32_t LevelID = 0;
  std::int32_t winPrize = 10;
  std::vector<kl::Ref<kl::GameObject>> stars;
  kl::Ref<SFXTable> sfxTable;
  kl::Ref<kl::GameObject> failPanel;
  kl::Ref<kl::GameObject> WinPanel;
  float startHealth = 100.f;
  std::int32_t startCoin = 200;
  kl::Ref<kl::Label> coinTxt;
  kl::Ref<kl::Rect> foreGround;
  kl::Ref<kl::Template> gainMoneyCanvas;
  // Code.
  kl::Ref<SaveLoad> saveLoad;
  float currentHealth = 0.f;
  std::int32_t currentCoin = 0;
  bool isGameOver = false;
  kl::Ref<GameManager> gm;

  void fields(kl::Fields& f) override;
  void created() override;
  void started() override;

  /// Pays `price` if the coins reach; false (nothing changes, nothing shown) otherwise.
  bool BuySomething(int price, kl::Vec3 pos);
  void AddMoney(int amount, kl::Vec3 pos);
  void TakeDamage(float dmg);
  void CheckGameOver();
  std::int32_t CalculateStar() const;
  void CreateMoneyCanvas(int price, kl::Vec3 pos);
  kl::Task StarAnimations(int starCount);
  void SetHealthBar();

 private:
  void refreshCoins();
};
