#include "game/controls/PriceTag.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "game/battle/GameStatsController.h"

#include <cmath>

void PriceTag::fields(kl::Fields& f) {
  f("priceTxt", priceTxt);
  f("background", background);
  f("greySprite", greySprite);
  f("greyColor", greyColor);
  f("redColor", redColor);
  f("cantAffordSfx", cantAffordSfx);
  f("wobbleDegrees", wobbleDegrees);
  f("wobbleSeconds", wobbleSeconds);
}

void PriceTag::started() {
  gmStat = scene().findFirst<GameStatsController>();
  if (!background) background = gameObject().getComponent<kl::Image>();
  if (kl::Image* b = background.get()) {
    backgroundColor_ = b->color;
    backgroundSprite_ = b->sprite;
  }
  if (kl::Label* l = priceTxt.get()) priceColor_ = l->color;
  // A held-back control gets no click, but the pointer-down still reaches PointerEvents.
  kl::PointerEvents* events = gameObject().getComponent<kl::PointerEvents>();
  if (!events) events = &gameObject().addComponent<kl::PointerEvents>();
  events->addPressedListener([self = kl::Ref<PriceTag>(this)] {
    if (PriceTag* p = self.get()) p->pressed();
  });
}

// A menu that opens shows its prices right in its first frame.
void PriceTag::enabled() {
  if (shown_ >= 0) apply(affordable());
}

bool PriceTag::affordable() const {
  const GameStatsController* g = gmStat.get();
  return price < 0 || !g || g->currentCoin >= price;
}

void PriceTag::apply(bool canPay) {
  shown_ = canPay ? 1 : 0;
  if (kl::Image* b = background.get()) {
    if (greySprite)
      b->sprite = canPay ? backgroundSprite_ : greySprite;
    else
      b->color = canPay ? backgroundColor_ : greyColor;
  }
  if (kl::Label* l = priceTxt.get()) l->color = canPay ? priceColor_ : redColor;
  if (auto* s = gameObject().getComponent<kl::Selectable>()) s->setHeldBack(!canPay);
}

void PriceTag::pressed() {
  if (affordable()) return;
  wobbleLeft_ = wobbleSeconds;
  if (kl::Template* t = cantAffordSfx.get(); t && t->root())
    scene().remove(scene().instantiate(*t, transform().position(), kl::Quat(1, 0, 0, 0)), 1.f);
}

void PriceTag::update() {
  const bool canPay = affordable();
  if (shown_ != (canPay ? 1 : 0)) apply(canPay);
  if (wobbleLeft_ > 0.f) {
    // Real time: the wobble also answers while the game is paused.
    wobbleLeft_ = std::max(0.f, wobbleLeft_ - time().unscaledDeltaTime);
    const float t = wobbleSeconds > 0.f ? 1.f - wobbleLeft_ / wobbleSeconds : 1.f;
    const float degrees = wobbleDegrees * (1.f - t) * std::sin(t * 6.f * 3.14159265f);
    transform().setLocalRotation(kl::eulerDegrees({0.f, 0.f, degrees}));
  }
}
