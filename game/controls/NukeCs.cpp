/*
 * Runs a rocket strike from a timed routine and a collision. `SetPosition` sets target and height,
 * `started` launches `StartTimer`, which holds the body still through the marker and the sounds
 * and then lets it fall. The first touch of an object tagged "map" sets off the blast, which
 * damages enemies in a sphere and removes the rocket.
 */
#include "game/controls/NukeCs.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/Services.h"
#include "game/enemies/EnemyStats.h"

void NukeCs::fields(kl::Fields& f) {
  f("damage", damage);
  f("layerMask", layerMask);
  f("radius", radius);
  f("targetParentPrefab", targetParentPrefab);
  f("explosionFx", explosionFx);
  f("sfx", sfx);
  f("targetSfxs", targetSfxs);
}

void NukeCs::SetPosition(kl::Vec3 pos) {
  targetPos = kl::Vec3(pos.x, 2.51f, pos.z);
  transform().setPosition(kl::Vec3(pos.x, 20.f, pos.z));
}

void NukeCs::started() {
  startRoutine(StartTimer());
  // The routine first reads `targetPos` after its one-second wait, so the marker gets this height
  // even if `SetPosition` was not called.
  targetPos.y = 2.51f;
}

void NukeCs::setFalling(bool falling) {
  // A kinematic body ignores gravity, which keeps the rocket hanging until the count-down ends.
  if (auto* body = gameObject().getComponent<kl::Rigidbody>()) body->isKinematic = !falling;
  if (auto* mesh = gameObject().getComponent<kl::MeshRenderer>()) mesh->castShadows = falling;
}

kl::Task NukeCs::StartTimer() {
  auto sound = [this](std::size_t i) -> kl::GameObject* {
    return i < targetSfxs.size() ? game::spawnTimed(scene(), targetSfxs[i].get(), transform().position(), 1.f)
                                 : nullptr;
  };
  setFalling(false);
  co_await kl::wait(1.f);
  game::spawnTimed(scene(), targetParentPrefab.get(), targetPos, 4.f);
  co_await kl::wait(0.3f);
  sound(0);
  co_await kl::wait(0.61f);
  sound(1);
  co_await kl::wait(0.65f);
  sound(2);
  // The waits add up to 1 + 0.3 + 0.61 + 0.65 = 2.56 seconds before the fall.
  setFalling(true);
  if (targetSfxs.size() > 3 && targetSfxs[3] && targetSfxs[3]->root())
    rocketSfx = scene().instantiate(*targetSfxs[3], &gameObject());
}

void NukeCs::touched(kl::Collider& other) {
  // Triggers and contacts both arrive here, and the rocket lives on for 0.1 seconds after the
  // blast, so the flag keeps the damage from being dealt twice.
  if (exploded_ || !other.gameObject().compareTag("map")) return;
  exploded_ = true;
  const kl::Vec3 at = transform().position();
  if (kl::Template* fx = explosionFx.get(); fx && fx->root()) scene().instantiate(*fx, at, kl::Quat(1, 0, 0, 0));
  if (kl::PhysicsWorld* world = game::physics(*this))
    for (kl::Collider* c : world->overlapSphere(at, radius, world->layers().mask(layerMask)))
      if (auto* stats = c->gameObject().getComponent<EnemyStats>()) stats->TakeDamage(damage, noBonusDamages());
  if (kl::GameObject* s = rocketSfx.get()) scene().remove(*s);
  game::spawnTimed(scene(), sfx.get(), at, 1.f);
  scene().remove(gameObject(), 0.1f);
}
