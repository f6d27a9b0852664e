/*
 * Moves a bullet towards its target's current aim point each frame and, on arrival, deals the
 * damage, makes the effect and removes the bullet. The target is looked up anew every update, so
 * one that disappears in flight is noticed on the next.
 */
#include "game/turrets/BulletCs.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/enemies/EnemyStats.h"
#include "game/turrets/TurretAI.h"

#include <cstdio>

void BulletCs::fields(kl::Fields& f) {
  f("damage", damage);
  f("speed", speed);
  f("hitFx", hitFx);
}

void BulletCs::SetTarget(kl::GameObject* _target, float _damage, std::shared_ptr<const BonusDamages> bnsDic) {
  bonusDamageDict = std::move(bnsDic);
  target = _target;
  if (_damage > 0) damage = _damage;
}

void BulletCs::update() {
  kl::GameObject* t = target.get();
  if (!t) {
    // destroySelf is set by the first frame of flight, so a bullet not yet aimed waits here, while
    // one that has lost its target goes.
    if (destroySelf) scene().remove(gameObject());
    return;
  }
  const kl::Vec3 aim = TurretAI::aimPoint(*t);
  // Never steps past the aim point: speed 10 over 0.02 s covers 0.2, or less if the point is
  // nearer.
  const kl::Vec3 p = kl::moveTowards(transform().position(), aim, speed * time().deltaTime);
  transform().setPosition(p);
  destroySelf = true;
  if (glm::distance(p, aim) < 0.1f) {
    if (auto* stats = t->getComponent<EnemyStats>())
      stats->TakeDamage(damage, bonusDamageDict ? *bonusDamageDict : noBonusDamages());
    if (kl::Template* fx = hitFx.get(); fx && fx->root()) scene().instantiate(*fx, aim, kl::Quat(1, 0, 0, 0));
    char text[64];
    std::snprintf(text, sizeof text, "dealt damage: %g", static_cast<double>(damage));
    kl::log(text);
    target.reset();
    destroySelf = false;  // removed below; nothing more to do in later frames
    scene().remove(gameObject());
  }
}
