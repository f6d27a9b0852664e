/*
 * Heals the enemies near a given transform and marks them with a tinted copy of the heal effect. A
 * sphere query finds the colliders, and a collider whose object has no EnemyStats is passed over.
 * Without a physics world nothing is healed and a diagnostic is logged.
 */
#include "game/enemies/EnemyBuffEffectLib.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/EnemyStats.h"

void EnemyBuffEffectLib::fields(kl::Fields& f) { f("healFx", healFx); }

void EnemyBuffEffectLib::methods(kl::Methods& m) { m("BuffEffectHeal", &EnemyBuffEffectLib::BuffEffectHeal); }

void EnemyBuffEffectLib::BuffEffectHeal(kl::Transform& Tr) {
  kl::Scene& scene = Tr.gameObject().scene();
  kl::PhysicsWorld* world = scene.engine().module<kl::PhysicsWorld>();
  if (!world) {
    kl::diagnostic("BuffEffectHeal: this run has no physics world");
    return;
  }
  const auto found = world->overlapSphere(Tr.position(), 3.f, world->layerMask("enemy"));
  for (kl::Collider* c : found) {
    EnemyStats* stats = c->gameObject().getComponent<EnemyStats>();
    if (!stats) continue;
    // HealUp takes 0 as a full heal. It comes before the effect test, so a missing healFx costs
    // only the visuals.
    stats->HealUp(0);
    kl::Template* fx = healFx.get();
    if (!fx || !fx->root()) continue;
    kl::GameObject& copy = scene.instantiate(*fx, &stats->gameObject());
    copy.transform().setLocalScale(kl::Vec3(0.5f));
    if (auto* ps = copy.getComponent<kl::ParticleSystem>()) ps->startColor = kl::Color{1, 0, 1, 1};
  }
}
