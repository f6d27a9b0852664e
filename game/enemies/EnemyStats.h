#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/common/BonusDamages.h"
#include "game/common/EnemyType.h"

#include <cstdint>
#include <functional>
#include <vector>

class GameStatsController;
class HealthBar;
class HitFlash;

/// The living part of an enemy: level-scaled health, damage and prize; hits with the
/// attacker's bonus-damage table, healing, and the death sequence (removal event, prize, death
/// animation and sound, win check, removal). In the menu scene an enemy can be hit but never dies.
class EnemyStats : public kl::Component {
 public:
  // Authored.
  float BaseHealth = 50.f;
  std::int32_t level = 0;
  float BaseDamage = 10.f;
  std::int32_t basePrize = 40;
  EnemyType enemyType = EnemyType::walking;
  std::int32_t deadAnimCount = 1;
  float deathTimer = 0.9f;
  bool hasAnotherCharacter = false;
  kl::Ref<kl::Animator> firstAnimator;
  kl::Ref<kl::Animator> secondAnimator;
  std::vector<kl::SceneCall> deathEvent;
  kl::Ref<kl::Template> deathEffect;
  std::vector<kl::Ref<kl::Template>> deathSfxs;
  std::vector<kl::Ref<kl::Template>> hitSfxs;
  // Code.
  kl::Ref<HealthBar> healthBar;
  kl::Ref<GameStatsController> gstatsCont;
  /// Told of every change of health made here (the game makes no other).
  kl::Ref<HitFlash> hitFlash;
  /// The removal event: raised with this enemy's object at the start of every death sequence.
  std::vector<std::function<void(kl::GameObject&)>> removeFromList;
  bool hasRewarded = false;
  float health = 0.f;
  float damage = 0.f;
  std::int32_t prize = 0;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void created() override;
  void started() override;

  void SetLevelAndStats(int _level);
  void TakeDamage(float dmg, const BonusDamages& bonuses);
  void HealUp(float hp);
  void ReachedToEnd();
  float GetCurrentHealth() const { return health; }
  float GetMaxHealth() const;
  kl::Task Die();

 private:
  void applyLevel();
  void setHealth(float h);
  void updateBar();
  void setOnAnimators(const std::function<void(kl::Animator&)>& set);
  void playRandom(const std::vector<kl::Ref<kl::Template>>& sounds);
};
