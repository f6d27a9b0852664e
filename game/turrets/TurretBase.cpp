#include "game/turrets/TurretBase.h"

#include "engine/core/Engine.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "game/battle/GameStatsController.h"
#include "game/controls/PriceTag.h"
#include "game/turrets/TurretAI.h"

#include <cstdio>

void TurretBase::fields(kl::Fields& f) { f("levelUpEffect", levelUpEffect); }

void TurretBase::methods(kl::Methods& m) {
  m("CurrentTurretLevelUp", &TurretBase::CurrentTurretLevelUp);
  m("DestroyCurrentTurret", &TurretBase::DestroyCurrentTurret);
  m("EnableTBCanvas", &TurretBase::EnableTBCanvas);
}

std::string TurretBase::costText(float cost) {
  char text[32];
  std::snprintf(text, sizeof text, "-%g", static_cast<double>(cost));
  return text;
}

namespace {
kl::GameObject* at(kl::GameObject* o, std::initializer_list<std::size_t> path) {
  for (std::size_t i : path) o = o ? o->child(i) : nullptr;
  return o;
}
kl::Label* labelAt(kl::GameObject* o, std::initializer_list<std::size_t> path) {
  o = at(o, path);
  return o ? o->getComponent<kl::Label>() : nullptr;
}
}  // namespace

void TurretBase::findLayout() {
  if (TBCanvas) return;
  kl::GameObject* spot = &gameObject();
  TBCanvas = gameObject().child(0);
  upgradePriceTxt = labelAt(spot, {0, 0, 0, 2, 0});
  sellPriceTxt = labelAt(spot, {0, 0, 1, 2, 0});
  levelTxt = labelAt(spot, {0, 0, 2, 1});
}

void TurretBase::started() {
  findLayout();
  SetButtonProperties();
  gmStat = scene().findFirst<GameStatsController>();
}

void TurretBase::SetButtonProperties() {
  kl::GameObject* spot = &gameObject();
  auto bind = [self = kl::Ref<TurretBase>(this)](kl::GameObject* o, void (TurretBase::*op)()) {
    if (auto* b = o ? o->getComponent<kl::Button>() : nullptr)
      b->addListener([self, op] {
        if (TurretBase* t = self.get()) (t->*op)();
      });
  };
  bind(at(spot, {0, 0, 0}), &TurretBase::CurrentTurretLevelUp);
  bind(at(spot, {0, 0, 1}), &TurretBase::DestroyCurrentTurret);
}

void TurretBase::refreshLevel() {
  TurretAI* t = CurrentTurret.get();
  if (!t) return;
  if (kl::Label* l = levelTxt.get()) l->setText(std::to_string(t->turretLevel + 1));
  // The level-up button's price tag: the coins a level-up takes, nothing at the top level.
  if (kl::GameObject* up = at(&gameObject(), {0, 0, 0}))
    if (auto* tag = up->getComponent<PriceTag>())
      tag->price = t->turretLevel < 2 ? static_cast<int>(LevelUpCost(t->price)) : -1;
}

void TurretBase::UpdateCurrentTurret(TurretAI* _turret) {
  // A turret registers itself while it is created, which may come before this spot first ran.
  findLayout();
  if (!CurrentTurret && _turret) CurrentTurret = _turret;
  TurretAI* t = CurrentTurret.get();
  if (!t) return;
  if (kl::Label* l = upgradePriceTxt.get()) l->setText(costText(LevelUpCost(t->price)));
  if (kl::Label* l = sellPriceTxt.get()) l->setText("+" + std::to_string(SellRefund(t->price)));
  refreshLevel();
}

void TurretBase::CurrentTurretLevelUp() {
  TurretAI* t = CurrentTurret.get();
  if (t && (t->turretLevel == 0 || t->turretLevel == 1)) {
    GameStatsController* g = gmStat.get();
    const int cost = static_cast<int>(LevelUpCost(t->price));
    if (g && g->BuySomething(cost, transform().position())) {
      t->LevelUp();
      if (kl::Template* fx = levelUpEffect.get(); fx && fx->root()) scene().instantiate(*fx, &gameObject());
    }
  }
  refreshLevel();
  EnableTBCanvas(false);
}

void TurretBase::DestroyCurrentTurret() {
  TurretAI* t = CurrentTurret.get();
  if (!t) return;
  if (GameStatsController* g = gmStat.get()) g->AddMoney(SellRefund(t->price), transform().position());
  if (kl::GameObject* root = t->gameObject().parent())
    scene().remove(*root);
  else
    scene().remove(t->gameObject());
  CurrentTurret.reset();
  EnableTBCanvas(false);
}

void TurretBase::EnableTBCanvas(bool On) {
  if (kl::GameObject* menu = TBCanvas.get()) menu->setActive(On);
  if (On)
    if (TurretAI* t = CurrentTurret.get()) t->SetVisualRadius();
}
