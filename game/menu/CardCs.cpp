/*
 * Switches a store card between an owned look, a word without the gem badge, and a price look, a
 * number with it; each setter writes text, colour and badge, so either may follow the other.
 */
#include "game/menu/CardCs.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

#include <string>

void CardCs::fields(kl::Fields& f) {
  f("txtPrice", txtPrice);
  f("image", image);
  f("gemIcon", gemIcon);
  f("ownedColor", ownedColor);
  f("priceColor", priceColor);
}

void CardCs::SetOwned() {
  if (kl::Label* l = txtPrice.get()) {
    l->setText("Owned");
    l->color = ownedColor;
  }
  if (kl::GameObject* g = gemIcon.get()) g->setActive(false);
}

void CardCs::SetPrice(std::int32_t gems) {
  if (kl::Label* l = txtPrice.get()) {
    l->setText(std::to_string(gems));
    l->color = priceColor;
  }
  if (kl::GameObject* g = gemIcon.get()) g->setActive(true);
}

kl::GameObject* CardCs::buttonHolder() const {
  // The count is unsigned, so n - 2 would wrap below two children; with four, the holder is child
  // 2.
  const std::size_t n = transform().childCount();
  return n >= 2 ? gameObject().child(n - 2) : nullptr;
}
