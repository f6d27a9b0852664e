#include "game/enemies/HealthBar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

void HealthBar::fields(kl::Fields& f) { f("foreGround", foreGround); }

void HealthBar::UpdateHealthBar(float currentH, float maxH) {
  gameObject().setActive(currentH > 0);
  if (kl::Rect* fill = foreGround.get()) {
    kl::Transform& t = fill->transform();
    // A maximum of 0 or less is an authoring slip: show an empty bar rather than NaN.
    const float share = maxH > 0 ? currentH / maxH : 0.f;
    t.setLocalScale(kl::Vec3(share, t.localScale().y, 0.f));
  }
}
