/*
 * Folds the clock, the random state and the live battle components into one 64-bit number, so that
 * two runs can be compared frame by frame. Each value goes through one running hash, which makes
 * the order of the calls part of the result: moving, adding or dropping a line changes every later
 * hash. Component values follow a letter for their kind, and objects are described by their place
 * and figures, never by address.
 */
#include "game/replay/StateHash.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameStatsController.h"
#include "game/enemies/EnemyStats.h"
#include "game/turrets/BombCs.h"
#include "game/turrets/BulletCs.h"
#include "game/turrets/TurretAI.h"

#include <cstdio>
#include <cstring>

namespace {

// FNV-1a over 64 bits, fed value by value.
class Hasher {
 public:
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    // Xor first, then multiply, wrapping modulo 2^64. The multiplication makes order count, so the
    // same bytes in another order give another hash in practice.
    for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
  }
  // Feeds the bytes as they lie in memory, so hashes are comparable only between machines of the
  // same byte order.
  void u64(std::uint64_t v) { bytes(&v, sizeof v); }
  void i32(std::int32_t v) { bytes(&v, sizeof v); }
  // Floats by their bits (memcpy: the web build's library has no std::bit_cast).
  void f32(float v) {
    // Going by bits means no tolerance: 0.0 and -0.0 compare equal as floats but hash differently.
    std::int32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    i32(bits);
  }
  void f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
  }
  void vec(kl::Vec3 v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void quat(kl::Quat q) {
    f32(q.x);
    f32(q.y);
    f32(q.z);
    f32(q.w);
  }
  void tag(char c) { bytes(&c, 1); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

void place(Hasher& h, const kl::GameObject& o) {
  h.vec(o.transform().position());
  h.quat(o.transform().rotation());
}

// A target by where it is (instance numbers depend on what ran before the battle).
void target(Hasher& h, const kl::GameObject* o) {
  // The letter keeps "no target" apart from a target that stands at the origin.
  h.tag(o ? 'y' : 'n');
  if (o) h.vec(o->transform().position());
}

}  // namespace

std::uint64_t stateHash(kl::Engine& engine) {
  Hasher h;
  const kl::Time& t = engine.time();
  h.u64(t.frameCount);
  h.f64(t.time);
  h.f64(t.unscaledTime);
  h.f32(t.timeScale);
  // One extra or missing random draw shows up here at once, even before it has touched any object.
  for (int i = 0; i < kl::Random::kStateWords; ++i) h.u64(engine.random().state()[i]);
  // With no scene the hash covers just the clock and the random state.
  if (!engine.hasScene()) return h.value();
  kl::Scene& scene = engine.scene();
  h.i32(scene.buildIndex());
  h.u64(scene.objectCount());
  scene.visit(false, [&](const kl::GameObject& o) {
    for (const auto& owned : o.components()) {
      const kl::Component* c = owned.get();
      // Disabled components add nothing themselves.
      if (!c->isActiveAndEnabled()) continue;
      // The first matching type takes the component, so a class derived from another in this chain
      // would have to be tested before its base.
      if (auto* s = dynamic_cast<const GameStatsController*>(c)) {
        h.tag('S');
        h.i32(s->currentCoin);
        h.f32(s->currentHealth);
        h.i32(s->isGameOver);
      } else if (auto* m = dynamic_cast<const GameManager*>(c)) {
        h.tag('M');
        h.f32(m->timeSinceLastSpawn);
      } else if (auto* sp = dynamic_cast<const EnemySpawner*>(c)) {
        h.tag('T');
        h.i32(sp->currentTroopNumber);
        h.i32(sp->isSpawning);
      } else if (auto* e = dynamic_cast<const EnemyStats*>(c)) {
        h.tag('E');
        place(h, o);
        h.f32(e->health);
        h.i32(e->level);
        h.i32(e->hasRewarded);
      } else if (auto* a = dynamic_cast<const TurretAI*>(c)) {
        h.tag('A');
        place(h, o);
        h.i32(a->turretLevel);
        h.f32(a->timeSinceLastAttack);
        target(h, a->target.get());
        // Only how many entries the list has, gaps included, not which enemies they are.
        h.u64(a->enemiesInRange.size());
        // Only a rule the player chose: battles on the default rule keep the hashes they had.
        if (a->targetPriority != TurretAI::TargetPriority::FirstEntered) h.i32(static_cast<int>(a->targetPriority));
      } else if (auto* b = dynamic_cast<const BulletCs*>(c)) {
        h.tag('B');
        place(h, o);
        h.f32(b->damage);
        target(h, b->target.get());
      } else if (auto* bo = dynamic_cast<const BombCs*>(c)) {
        h.tag('O');
        place(h, o);
        h.vec(bo->targetPos);
        h.f32(bo->damage);
      }
    }
    return true;
  });
  return h.value();
}

std::string stateHashText(std::uint64_t hash) {
  // 16 digits and the terminator. The zero padding keeps the width fixed: 255 becomes
  // 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}
