/*
 * Checks each frame whether the level's coins cover the price, and repaints the control only when
 * the answer changes. `started` saves the control's own look before `apply` first alters it, so
 * that the affordable state can be restored. `enabled` and `repaint` apply the look without
 * waiting for a change, and `pressed` starts a wobble that `update` plays out.
 */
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
#include "game/common/Palette.h"

#include <cmath>

void PriceTag::fields(kl::Fields& f) {
  f("priceTxt", priceTxt);
  f("background", background);
  f("greySprite", greySprite);
  f("greyColor", greyColor);
  f("redColor", redColor);
  f("palette", palette);
  f("priceRole", priceRole);
  f("greyRole", greyRole);
  f("redRole", redRole);
  f("lockMark", lockMark);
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
  choice_ = Palette::stored(*this);
  // A held-back control gets no click, but the pointer-down still reaches PointerEvents.
  kl::PointerEvents* events = gameObject().getComponent<kl::PointerEvents>();
  if (!events) events = &gameObject().addComponent<kl::PointerEvents>();
  // The listener keeps a `Ref` and tests it instead of holding a bare `this`, in case the tag is
  // gone when a press comes.
  events->addPressedListener([self = kl::Ref<PriceTag>(this)] {
    if (PriceTag* p = self.get()) p->pressed();
  });
}

// A menu that opens shows its prices right in its first frame.
void PriceTag::enabled() {
  // Before the first `apply` nothing may be painted: the saved colours and sprite might not be
  // recorded yet.
  if (shown_ >= 0) apply(affordable());
}

bool PriceTag::affordable() const {
  const GameStatsController* g = gmStat.get();
  // A negative price, or a scene without `GameStatsController`, counts as affordable; coins equal
  // to the price are enough.
  return price < 0 || !g || g->currentCoin >= price;
}

void PriceTag::repaint() {
  // The choice is cached here and in `started`, so a palette switch shows only after a call to
  // `repaint`.
  choice_ = Palette::stored(*this);
  if (shown_ >= 0) apply(affordable());
}

void PriceTag::apply(bool canPay) {
  shown_ = canPay ? 1 : 0;
  const Palette* p = palette.get();
  if (kl::Image* b = background.get()) {
    // With a grey sprite the image is swapped and its tint left alone; otherwise the tint alone
    // carries the state.
    if (greySprite)
      b->sprite = canPay ? backgroundSprite_ : greySprite;
    else if (canPay)
      b->color = backgroundColor_;
    else
      b->color = p ? p->color(greyRole, choice_, greyColor) : greyColor;
  }
  if (kl::Label* l = priceTxt.get()) {
    if (!p)
      l->color = canPay ? priceColor_ : redColor;
    else
      l->color = !canPay             ? p->color(redRole, choice_, redColor)
                 : priceRole.empty() ? priceColor_
                                     : p->color(priceRole, choice_, priceColor_);
  }
  if (kl::GameObject* lock = lockMark.get()) lock->setActive(!canPay);
  if (auto* s = gameObject().getComponent<kl::Selectable>()) s->setHeldBack(!canPay);
}

void PriceTag::pressed() {
  // Asks the coins afresh instead of trusting `shown_`, which may date from the last frame.
  if (affordable()) return;
  wobbleLeft_ = wobbleSeconds;
  if (kl::Template* t = cantAffordSfx.get(); t && t->root())
    scene().remove(scene().instantiate(*t, transform().position(), kl::Quat(1, 0, 0, 0)), 1.f);
}

void PriceTag::update() {
  const bool canPay = affordable();
  // `shown_` starts at -1, which matches neither answer, so the first update paints in either
  // case.
  if (shown_ != (canPay ? 1 : 0)) apply(canPay);
  if (wobbleLeft_ > 0.f) {
    // Real time: the wobble also answers while the game is paused.
    wobbleLeft_ = std::max(0.f, wobbleLeft_ - time().unscaledDeltaTime);
    const float t = wobbleSeconds > 0.f ? 1.f - wobbleLeft_ / wobbleSeconds : 1.f;
    // Three full swings that die away: at t = 1/12 the sine is 1 and 9 degrees has faded to 8.25.
    // At t = 1 the factor is 0, so the control ends upright.
    const float degrees = wobbleDegrees * (1.f - t) * std::sin(t * 6.f * 3.14159265f);
    transform().setLocalRotation(kl::eulerDegrees({0.f, 0.f, degrees}));
  }
}
