/*
 * Fills the build menu with a button for each turret of the catalogue. GetAndSetButtons runs on
 * creation: it copies the button template under this object and fills in picture, price, name and
 * numbers, read from the turret's template without building a turret. A press hands the turret's
 * number to buttonCont. A missing child or component just leaves its part of the button unfilled.
 */
#include "game/turrets/TurretSelection.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/controls/PriceTag.h"
#include "game/controls/buttonCont.h"
#include "game/turrets/TurretAI.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

void TurretSelection::fields(kl::Fields& f) {
  f("turretButton", turretButton);
  f("turretPrefabs", turretPrefabs);
}

std::string TurretSelection::displayName(std::string_view templateName) {
  std::string name(templateName);
  // 7 is the length of " Turret", which is cut only at the very end: "Laser Turret Mk2" stays
  // whole, as does a plain "Turret" with no space before it.
  if (const auto cut = name.rfind(" Turret"); cut != std::string::npos && cut + 7 == name.size()) name.resize(cut);
  // toupper is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string TurretSelection::statsText(const TurretAI& ai) {
  const auto first = [](const std::vector<float>& v) { return v.empty() ? 0.f : v.front(); };
  // The attack speed is the time between attacks, so the rate is its inverse, rounded to a tenth:
  // 0.75 gives 1.33 and reads "1.3". A zero interval or an empty list shows a rate of 0 instead of
  // dividing by zero.
  const float interval = first(ai.GetAttackSpeeds());
  char text[96];
  std::snprintf(text, sizeof text, "DMG %g\nRATE %g/s\nRANGE %g", static_cast<double>(first(ai.GetAttackDamages())),
                interval > 0.f ? std::round(10.0 / interval) / 10.0 : 0.0,
                static_cast<double>(first(ai.GetAttackRanges())));
  return text;
}

void TurretSelection::GetAndSetButtons() {
  btnCont = scene().findFirst<buttonCont>();
  TurretPrefabs* catalogue = turretPrefabs.get();
  kl::Template* buttonT = turretButton.get();
  if (!catalogue || !buttonT || !buttonT->root()) return;
  // The table counts distinct ids while the loop goes by position, so each catalogue entry needs
  // an id of its own.
  const int n = static_cast<int>(catalogue->GetLookupTable().size());
  for (int i = 0; i < n; ++i) {
    kl::GameObject& b = scene().instantiate(*buttonT, &gameObject());
    kl::GameObject* holder = b.child(0);
    kl::GameObject* picture = holder ? holder->child(0) : nullptr;
    if (kl::Sprite* s = catalogue->GetSprite(i))
      if (auto* img = picture ? picture->getComponent<kl::Image>() : nullptr) img->sprite = s;
    kl::Template* t = catalogue->GetPrefab(i);
    // The TurretAI is expected on the first child of the template's root; without it, price and
    // numbers are not filled in.
    kl::GameObject* head = t && t->root() ? t->root()->child(0) : nullptr;
    TurretAI* ai = head ? head->getComponent<TurretAI>() : nullptr;
    if (kl::GameObject* priceObject = b.child(1))
      if (auto* l = priceObject->getComponent<kl::Label>(); l && ai) l->setText(std::to_string(ai->price));
    if (auto* tag = b.getComponent<PriceTag>(); tag && ai) tag->price = ai->price;
    // What the player weighs before buying: the turret's name and its first level's numbers.
    if (kl::GameObject* name = b.child(2); name && t && t->root())
      if (auto* l = name->getComponent<kl::Label>()) l->setText(displayName(t->root()->name()));
    if (kl::GameObject* stats = b.child(3); stats && ai)
      if (auto* l = stats->getComponent<kl::Label>()) l->setText(statsText(*ai));
    // The listener copies i, so each button keeps its own turret number after the loop moves on.
    if (auto* button = b.getComponent<kl::Button>())
      button->addListener([self = kl::Ref<TurretSelection>(this), i] {
        if (TurretSelection* s = self.get())
          if (buttonCont* c = s->btnCont.get()) c->CreateTurret(i);
      });
  }
}
