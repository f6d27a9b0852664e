#include "game/enemies/HitFlash.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemies/EnemyStats.h"

#include <algorithm>

void HitFlash::fields(kl::Fields& f) {
  f("body", body);
  f("seconds", seconds);
  f("strength", strength);
}

void HitFlash::started() {
  stats = gameObject().getComponent<EnemyStats>();
  kl::GameObject* b = body.get() ? body.get() : &gameObject();
  for (kl::MeshRenderer* r : b->getComponentsInChildren<kl::MeshRenderer>(true)) renderers_.emplace_back(r);
  if (EnemyStats* s = stats.get()) {
    lastHealth_ = s->GetCurrentHealth();
    next_ = s->hitFlash;
    s->hitFlash = *this;
  }
}

void HitFlash::healthChanged() {
  changed_ = true;
  resumeUpdate();
  if (HitFlash* n = next_.get(); n && n != this) n->healthChanged();
}

void HitFlash::update() {
  // Health that did not change since the last look cannot start a flash. A crowd's stats are
  // all over memory: reading each one every frame was a third of a large battle's updates.
  // Until the stats tell of a change this would return here every frame: the walk may skip it
  // (only this update and healthChanged() change either flag).
  if (!changed_ && left_ <= 0.f) {
    pauseUpdate();
    return;
  }
  changed_ = false;
  EnemyStats* s = stats.get();
  if (!s) return;
  const float h = s->GetCurrentHealth();
  if (h < lastHealth_) left_ = seconds;
  lastHealth_ = h;
  if (left_ <= 0.f) return;
  left_ = std::max(0.f, left_ - time().deltaTime);
  const float k = seconds > 0.f ? strength * left_ / seconds : 0.f;
  for (const auto& ref : renderers_)
    if (kl::MeshRenderer* r = ref.get()) r->flash = k;
}
