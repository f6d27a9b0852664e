/*
 * Keeps a level's running health and coins and turns them into its end. Purchases and rewards
 * change the coin total, redraw the counter and spawn a pop-up; damage lowers health, redraws the
 * bar and at zero shows the fail panel and stops scaled time. The win check goes on only when
 * GameManager reports no further troop and the scene holds no EnemyAI, then rates the remaining
 * health, passes the stars to SaveLoad and starts the star routine.
 */
#include "game/battle/GameStatsController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/WorldLabel.h"
#include "game/battle/GameManager.h"
#include "game/enemies/EnemyAI.h"
#include "game/profile/SaveLoad.h"

#include <algorithm>
#include <cstdio>
#include <string>

void GameStatsController::fields(kl::Fields& f) {
  f("WorldID", WorldID, kl::kNotNegative);
  f("LevelID", LevelID, kl::kNotNegative);
  f("winPrize", winPrize);
  f("stars", stars);
  f("sfxTable", sfxTable);
  f("failPanel", failPanel);
  f("WinPanel", WinPanel);
  f("startHealth", startHealth, kl::kAboveZero);
  f("startCoin", startCoin);
  f("coinTxt", coinTxt);
  f("foreGround", foreGround);
  f("gainMoneyCanvas", gainMoneyCanvas);
}

// Fills the running totals from the authored values; started then draws them.
void GameStatsController::created() {
  currentHealth = startHealth;
  currentCoin = startCoin;
}

void GameStatsController::started() {
  // Both are looked up on this same object and may be absent, so each use tests the reference
  // first.
  gm = gameObject().getComponent<GameManager>();
  saveLoad = gameObject().getComponent<SaveLoad>();
  SetHealthBar();
  refreshCoins();
  isGameOver = false;
}

void GameStatsController::refreshCoins() {
  if (kl::Label* l = coinTxt.get()) l->setText(std::to_string(currentCoin));
}

void GameStatsController::SetHealthBar() {
  if (kl::Rect* fill = foreGround.get()) {
    kl::Transform& t = fill->transform();
    // 40 of 100 health scales the fill to 0.4; a start value of 0 empties the bar instead of
    // dividing by zero.
    const float share = startHealth > 0 ? currentHealth / startHealth : 0.f;
    t.setLocalScale(kl::Vec3(share, t.localScale().y, 0.f));
  }
}

bool GameStatsController::BuySomething(int price, kl::Vec3 pos) {
  // A price equal to the balance passes: 200 coins pay for 200 and leave 0.
  if (currentCoin < price) return false;
  currentCoin -= price;
  refreshCoins();
  CreateMoneyCanvas(-price, pos);
  return true;
}

void GameStatsController::AddMoney(int amount, kl::Vec3 pos) {
  currentCoin += amount;
  refreshCoins();
  CreateMoneyCanvas(amount, pos);
}

void GameStatsController::CreateMoneyCanvas(int price, kl::Vec3 pos) {
  kl::Template* t = gainMoneyCanvas.get();
  if (!t || !t->root()) return;
  kl::GameObject& copy = scene().instantiate(*t, pos, kl::Quat(1, 0, 0, 0));
  kl::GameObject* holder = copy.child(0);
  kl::WorldLabel* label = holder && holder->child(1) ? holder->child(1)->getComponent<kl::WorldLabel>() : nullptr;
  if (label) {
    // to_string writes the minus sign itself, so only gains need a prefix: 50 shows as "+50", -50
    // as a red "-50".
    if (price >= 0) {
      label->setText("+" + std::to_string(price));
    } else {
      label->setText(std::to_string(price));
      label->faceColor = kl::Color::bytes(255, 0, 0, 255);
    }
  } else {
    kl::diagnostic("money pop-up template " + t->path() + " has no world label at child 0 / child 1");
  }
  // Also reached when the label is missing, so no copy stays behind.
  scene().remove(copy, 2.f);
}

void GameStatsController::TakeDamage(float dmg) {
  // Stopping at exactly 0 makes the equality test below reliable: 5 health minus 8 gives 0, not
  // -3.
  currentHealth = std::max(currentHealth - dmg, 0.f);
  SetHealthBar();
  if (currentHealth == 0.f) {
    kl::log("game over");
    if (kl::GameObject* p = failPanel.get()) p->setActive(true);
    if (SaveLoad* s = saveLoad.get()) s->MuteAllWweaponSounds();
    engine().time().timeScale = 0.f;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(currentHealth));
  kl::log(text);
}

// With 100 start health, 85 left earns three stars, 55 two, 1 one, and anything below 1 none.
std::int32_t GameStatsController::CalculateStar() const {
  const float ratio = startHealth != 0 ? currentHealth / startHealth : 0.f;
  if (ratio >= 0.85f) return 3;
  if (ratio >= 0.55f) return 2;
  if (ratio >= 0.01f) return 1;
  return 0;
}

void GameStatsController::CheckGameOver() {
  if (isGameOver) return;
  if (GameManager* g = gm.get(); g && g->CheckForNextTroop()) return;
  if (scene().findFirst<EnemyAI>(true)) return;
  if (kl::GameObject* p = WinPanel.get()) p->setActive(true);
  const int count = CalculateStar();
  if (SaveLoad* s = saveLoad.get()) s->SetStars(WorldID, LevelID, count, winPrize);
  // With no star the win panel is hidden again and isGameOver stays false.
  if (count == 0) {
    if (kl::GameObject* p = WinPanel.get()) p->setActive(false);
    return;
  }
  startRoutine(StarAnimations(count));
  if (SaveLoad* s = saveLoad.get()) s->MuteAllWweaponSounds();
  // Makes later calls return at the top, so stars are not recorded or animated twice.
  isGameOver = true;
  kl::log("you win");
}

kl::Task GameStatsController::StarAnimations(int starCount) {
  auto play = [this](int index) {
    const SFXTable* table = sfxTable.get();
    if (kl::Template* t = table ? table->GetSFXPrefab(index) : nullptr)
      scene().instantiate(*t, transform().position(), kl::Quat(1, 0, 0, 0));
  };
  for (int i = 0; i < starCount; ++i) {
    // A count beyond the authored list still plays its sound and waits.
    if (i < static_cast<int>(stars.size()))
      if (kl::GameObject* s = stars[static_cast<std::size_t>(i)].get()) s->setActive(true);
    play(i);
    co_await kl::waitRealtime(0.6f);
    // Index 3 is an extra sound after the third star's wait, so only a three-star win reaches it.
    if (i == 2) play(3);
  }
}
