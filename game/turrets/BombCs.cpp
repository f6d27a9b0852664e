/*
 * Flies a bomb along an arc from where it first ran to a fixed point, then damages what stands
 * around the landing place. SetTarget() has to come before the first update, since the arc is
 * worked out anew each frame from the start, the target and the elapsed time. The blast happens
 * once and ends with the object's removal.
 */
#include "game/turrets/BombCs.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/common/Services.h"
#include "game/enemies/EnemyStats.h"

void BombCs::fields(kl::Fields& f) {
  f("layerMask", layerMask);
  f("journeyTime", journeyTime, kl::kNotNegative);
  f("radius", radius);
  f("explosion", explosion);
  f("expSfx", expSfx);
}

void BombCs::SetTarget(kl::Vec3 _target, float _damage, std::shared_ptr<const BonusDamages> bnsDic) {
  bonusDamageDict = std::move(bnsDic);
  damage = _damage;
  targetPos = kl::Vec3(_target.x, 0.5f, _target.z);
}

void BombCs::started() {
  startTime = static_cast<float>(time().time);
  startPos = transform().position();
}

void BombCs::update() {
  if (exploded_) return;
  // The pivot lies 1 below the midpoint, so the path bows upwards: from (0, 2, 0) to (4, 0.5, 0)
  // it is (2, 0.25, 0). At the midpoint itself the two arms would be exact opposites, leaving
  // slerp no plane to turn in.
  const kl::Vec3 centre = (startPos + targetPos) * 0.5f - kl::Vec3(0, 1, 0);
  // A journey time of 0 lands at once instead of dividing by zero.
  const float t = journeyTime > 0 ? (static_cast<float>(time().time) - startTime) / journeyTime : 1.f;
  const kl::Vec3 p = centre + kl::slerp(startPos - centre, targetPos - centre, t);
  transform().setPosition(p);
  if (glm::distance(p, targetPos) < 0.1f) explode();
}

void BombCs::explode() {
  // Set first, so an update that still reaches this bomb cannot set off a second blast.
  exploded_ = true;
  const kl::Vec3 at = transform().position();
  if (kl::PhysicsWorld* world = game::physics(*this)) {
    const kl::LayerMask mask = world->layers().mask(layerMask);
    const BonusDamages& table = bonusDamageDict ? *bonusDamageDict : noBonusDamages();
    for (kl::Collider* c : world->overlapSphere(at, radius, mask))
      if (auto* stats = c->gameObject().getComponent<EnemyStats>()) stats->TakeDamage(damage, table);
  }
  if (kl::Template* e = explosion.get(); e && e->root()) scene().instantiate(*e, at, kl::Quat(1, 0, 0, 0));
  game::spawnTimed(scene(), expSfx.get(), at, 1.f);
  scene().remove(gameObject());
}
