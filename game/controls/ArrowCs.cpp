/*
 * Gives an arrow one hit: triggers and contacts both lead to touched, which ignores anything not
 * tagged "enemy".
 */
#include "game/controls/ArrowCs.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemyStats.h"

void ArrowCs::fields(kl::Fields& f) {
  f("damage", damage);
  f("speed", speed);
}

void ArrowCs::started() { scene().remove(gameObject(), 3.f); }

void ArrowCs::touched(kl::Collider& other) {
  // The flag stops a second touch from dealing damage again.
  if (hit_ || !other.gameObject().compareTag("enemy")) return;
  hit_ = true;
  // A tagged object without EnemyStats still uses up the arrow.
  if (auto* stats = other.gameObject().getComponent<EnemyStats>()) stats->TakeDamage(damage, noBonusDamages());
  scene().removeNow(gameObject());
  kl::log(other.gameObject().name());
}
