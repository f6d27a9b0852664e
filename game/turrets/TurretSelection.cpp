#include "game/turrets/TurretSelection.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/controls/PriceTag.h"
#include "game/controls/buttonCont.h"
#include "game/turrets/TurretAI.h"

#include <string>

void TurretSelection::fields(kl::Fields& f) {
  f("turretButton", turretButton);
  f("turretPrefabs", turretPrefabs);
}

void TurretSelection::GetAndSetButtons() {
  btnCont = scene().findFirst<buttonCont>();
  TurretPrefabs* catalogue = turretPrefabs.get();
  kl::Template* buttonT = turretButton.get();
  if (!catalogue || !buttonT || !buttonT->root()) return;
  const int n = static_cast<int>(catalogue->GetLookupTable().size());
  for (int i = 0; i < n; ++i) {
    kl::GameObject& b = scene().instantiate(*buttonT, &gameObject());
    kl::GameObject* holder = b.child(0);
    kl::GameObject* picture = holder ? holder->child(0) : nullptr;
    if (kl::Sprite* s = catalogue->GetSprite(i))
      if (auto* img = picture ? picture->getComponent<kl::Image>() : nullptr) img->sprite = s;
    kl::Template* t = catalogue->GetPrefab(i);
    kl::GameObject* head = t && t->root() ? t->root()->child(0) : nullptr;
    TurretAI* ai = head ? head->getComponent<TurretAI>() : nullptr;
    if (kl::GameObject* priceObject = b.child(1))
      if (auto* l = priceObject->getComponent<kl::Label>(); l && ai) l->setText(std::to_string(ai->price));
    if (auto* tag = b.getComponent<PriceTag>(); tag && ai) tag->price = ai->price;
    if (auto* button = b.getComponent<kl::Button>())
      button->addListener([self = kl::Ref<TurretSelection>(this), i] {
        if (TurretSelection* s = self.get())
          if (buttonCont* c = s->btnCont.get()) c->CreateTurret(i);
      });
  }
}
