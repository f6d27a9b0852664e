/*
 * Keeps an enemy's health, damage and prize, and runs its death. Level scaling sets these values
 * in created() and again when SetLevelAndStats is called; hits and heals then go through
 * setHealth(), which also informs the hit flash. Death comes either from TakeDamage at zero health
 * or from ReachedToEnd, and both start Die(), which tells the listeners, stops the walker, pays
 * the prize and removes the object after a delay.
 */
#include "game/enemies/EnemyStats.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/battle/GameStatsController.h"
#include "game/common/Services.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/HealthBar.h"
#include "game/enemies/HitFlash.h"

#include <algorithm>

void EnemyStats::fields(kl::Fields& f) {
  f("BaseHealth", BaseHealth);
  f("level", level, kl::kNotNegative);
  f("BaseDamage", BaseDamage);
  f("basePrize", basePrize);
  f("enemyType", enemyType);
  f("deadAnimCount", deadAnimCount, kl::kNotNegative);
  f("deathTimer", deathTimer, kl::kNotNegative);
  f("hasAnotherCharacter", hasAnotherCharacter);
  f("firstAnimator", firstAnimator);
  f("secondAnimator", secondAnimator);
  f("deathEvent", deathEvent);
  f("deathEffect", deathEffect);
  f("deathSfxs", deathSfxs);
  f("hitSfxs", hitSfxs);
}

void EnemyStats::methods(kl::Methods& m) {
  m("SetLevelAndStats", &EnemyStats::SetLevelAndStats);
  m("HealUp", &EnemyStats::HealUp);
}

void EnemyStats::applyLevel() {
  // Each level adds half the base: 100 at level 2 gives 200. GetMaxHealth repeats this formula, so
  // the two must change together, or a fresh enemy's bar would not read full.
  setHealth(BaseHealth + (BaseHealth * 0.5f) * static_cast<float>(level));
  damage = BaseDamage + (BaseDamage / 3.f) * static_cast<float>(level);
  prize = basePrize + (basePrize / 3) * level;  // integer division, as the prize table expects
}

void EnemyStats::setHealth(float h) {
  health = h;
  if (HitFlash* f = hitFlash.get()) f->healthChanged();
}

float EnemyStats::GetMaxHealth() const { return BaseHealth + (BaseHealth * 0.5f) * static_cast<float>(level); }

void EnemyStats::created() {
  healthBar = gameObject().getComponentInChildren<HealthBar>(true);
  applyLevel();
}

void EnemyStats::SetLevelAndStats(int _level) {
  level = _level;
  applyLevel();
}

void EnemyStats::updateBar() {
  if (HealthBar* bar = healthBar.get()) bar->UpdateHealthBar(health, GetMaxHealth());
}

void EnemyStats::setOnAnimators(const std::function<void(kl::Animator&)>& set) {
  if (hasAnotherCharacter) {
    if (kl::Animator* a = firstAnimator.get()) set(*a);
    if (kl::Animator* a = secondAnimator.get()) set(*a);
  } else if (kl::Animator* a = gameObject().getComponent<kl::Animator>()) {
    set(*a);
  }
}

void EnemyStats::started() {
  if (!game::inMenuScene(*this)) gstatsCont = scene().findFirst<GameStatsController>();
  updateBar();
  const float r = engine().random().range(0.f, 1.f);
  if (!game::inMenuScene(*this)) setOnAnimators([r](kl::Animator& a) { a.setFloat("Offset", r); });
}

void EnemyStats::playRandom(const std::vector<kl::Ref<kl::Template>>& sounds) {
  if (sounds.empty()) return;
  const int i = engine().random().range(0, static_cast<int>(sounds.size()));
  game::spawnTimed(scene(), sounds[static_cast<std::size_t>(i)].get(), transform().position(), 1.f);
}

void EnemyStats::TakeDamage(float dmg, const BonusDamages& bonuses) {
  // The bonus is a percentage on top: 10 damage with a bonus of 50 becomes 50 * 10 / 100 + 10 =
  // 15.
  if (auto it = bonuses.find(enemyType); it != bonuses.end())
    dmg = (static_cast<float>(it->second) * dmg) / 100.f + dmg;
  // Clamping to exactly 0 is what lets the plain comparison with 0 below detect death.
  setHealth(std::max(0.f, health - dmg));
  updateBar();
  if (dmg >= 5.f && engine().random().range(0, 10) <= 4) playRandom(hitSfxs);
  if (health != 0.f) return;
  if (game::inMenuScene(*this)) {
    setHealth(BaseHealth);
    updateBar();
  } else if (!hasRewarded) {
    // Set before Die() starts, since the object stays for a while and later hits would otherwise
    // start a second death and pay again.
    hasRewarded = true;
    startRoutine(Die());
  }
}

void EnemyStats::HealUp(float hp) {
  setHealth(hp <= 0 ? GetMaxHealth() : std::min(health + hp, GetMaxHealth()));
  updateBar();
}

void EnemyStats::ReachedToEnd() {
  kl::log("girdi");
  // Die() pays out the prize, so it is zeroed first: an enemy that gets through earns nothing.
  prize = 0;
  if (GameStatsController* g = gstatsCont.get()) g->TakeDamage(damage);
  startRoutine(Die());
}

kl::Task EnemyStats::Die() {
  // Subscribers may unsubscribe or add while being told: tell a copy.
  const auto listeners = removeFromList;
  for (const auto& l : listeners) l(gameObject());
  if (auto* c = gameObject().getComponent<kl::Collider>()) c->setEnabled(false);
  // An enemy counts as live for the win check while it has an EnemyAI, so this removal has to come
  // before CheckGameOver below.
  if (auto* ai = gameObject().getComponent<EnemyAI>()) scene().remove(*ai);
  if (kl::Template* fx = deathEffect.get()) {
    scene().instantiate(*fx, &gameObject());
    kl::invokeAll(deathEvent);
  }
  if (GameStatsController* g = gstatsCont.get()) g->AddMoney(prize, transform().position());
  // The upper bound is exclusive: a deadAnimCount of 3 gives 1, 2 or 3, and 0 still gives 1.
  const int n = engine().random().range(1, std::max(1, deadAnimCount) + 1);
  setOnAnimators([n](kl::Animator& a) { a.setInteger("deadNo", n); });
  co_await kl::waitRealtime(0.1f);
  if (GameStatsController* g = gstatsCont.get()) g->CheckGameOver();
  playRandom(deathSfxs);
  scene().remove(gameObject(), deathTimer);
}
