/*
 * Drives a build spot's menu from button taps and frame updates. Labels and the icon are found
 * once by child position, and three buttons are bound to the level-up, sell and targeting
 * handlers. A turret comes in through UpdateCurrentTurret, which fills the price, level and
 * targeting displays; the handlers then act on CurrentTurret and refresh what they changed. A
 * waiting sale is state shared by the handlers and update(), and it changes only through
 * setSellPending, so the sell button's look follows it.
 */
#include "game/turrets/TurretBase.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "game/battle/GameStatsController.h"
#include "game/controls/PriceTag.h"
#include "game/localization/LanguageContainer.h"
#include "game/turrets/TurretAI.h"

#include <cstdio>

void TurretBase::fields(kl::Fields& f) {
  f("levelUpEffect", levelUpEffect);
  f("priorityIcons", priorityIcons);
  f("sellConfirmSeconds", sellConfirmSeconds, kl::kNotNegative);
}

void TurretBase::methods(kl::Methods& m) {
  m("CurrentTurretLevelUp", &TurretBase::CurrentTurretLevelUp);
  m("DestroyCurrentTurret", &TurretBase::DestroyCurrentTurret);
  m("SellPressed", &TurretBase::SellPressed);
  m("CycleTargetPriority", &TurretBase::CycleTargetPriority);
  m("EnableTBCanvas", &TurretBase::EnableTBCanvas);
}

std::string TurretBase::costText(float cost) {
  char text[32];
  // %g drops trailing zeros and keeps six significant digits, so a cost of 1000000 would read
  // "-1e+06".
  std::snprintf(text, sizeof text, "-%g", static_cast<double>(cost));
  return text;
}

namespace {
kl::GameObject* at(kl::GameObject* o, std::initializer_list<std::size_t> path) {
  // Once a step gives null, the remaining steps leave it null, so a layout lacking a branch yields
  // null at the end. An empty path returns the starting object.
  for (std::size_t i : path) o = o ? o->child(i) : nullptr;
  return o;
}
kl::Label* labelAt(kl::GameObject* o, std::initializer_list<std::size_t> path) {
  o = at(o, path);
  return o ? o->getComponent<kl::Label>() : nullptr;
}
}  // namespace

void TurretBase::findLayout() {
  // TBCanvas doubles as the mark that the lookup has run: whichever of started() and
  // UpdateCurrentTurret comes second returns here.
  if (TBCanvas) return;
  kl::GameObject* spot = &gameObject();
  TBCanvas = gameObject().child(0);
  upgradePriceTxt = labelAt(spot, {0, 0, 0, 2, 0});
  sellPriceTxt = labelAt(spot, {0, 0, 1, 2, 0});
  levelTxt = labelAt(spot, {0, 0, 2, 1});
  sellConfirmTxt = labelAt(spot, {0, 0, 1, 1});
  priorityTxt = labelAt(spot, {0, 0, 3, 1});
  if (kl::GameObject* icon = at(spot, {0, 0, 3, 0})) priorityIcon = icon->getComponent<kl::Image>();
}

void TurretBase::started() {
  findLayout();
  SetButtonProperties();
  gmStat = scene().findFirst<GameStatsController>();
}

// Call once per spot: each call adds its listeners without removing earlier ones.
void TurretBase::SetButtonProperties() {
  kl::GameObject* spot = &gameObject();
  // The listener keeps a Ref rather than a bare pointer and tests it at each tap, so a tap that
  // finds no spot does nothing.
  auto bind = [self = kl::Ref<TurretBase>(this)](kl::GameObject* o, void (TurretBase::*op)()) {
    if (auto* b = o ? o->getComponent<kl::Button>() : nullptr)
      b->addListener([self, op] {
        if (TurretBase* t = self.get()) (t->*op)();
      });
  };
  bind(at(spot, {0, 0, 0}), &TurretBase::CurrentTurretLevelUp);
  bind(at(spot, {0, 0, 1}), &TurretBase::SellPressed);
  bind(at(spot, {0, 0, 3}), &TurretBase::CycleTargetPriority);
}

void TurretBase::update() {
  if (!isSellPending()) return;
  const kl::GameObject* menu = TBCanvas.get();
  // With the default 2 seconds, a first tap at 10.0 is called off by the first update at 12.0 or
  // later. The sale also ends when the turret is gone or when the menu is hidden, be it by itself
  // or through a parent.
  if (!CurrentTurret || !menu || !menu->activeInHierarchy() ||
      time().unscaledTime - sellPendingSince_ >= static_cast<double>(sellConfirmSeconds))
    setSellPending(false);
}

const char* TurretBase::priorityLabel(int priority) {
  static const char* const labels[] = {"FIRST", "LAST", "STRONG", "WEAK", "NEAR KEEP"};
  // The rule's number is the index, so the labels must stay in the rules' order and
  // kTargetPriorityCount must not exceed the entries above. A number out of range reads "FIRST".
  return priority >= 0 && priority < TurretAI::kTargetPriorityCount ? labels[priority] : "FIRST";
}

void TurretBase::refreshPriority() {
  const TurretAI* t = CurrentTurret.get();
  if (!t) return;
  const int p = static_cast<int>(t->targetPriority);
  if (kl::Label* l = priorityTxt.get()) l->setText(LanguageContainer::phrase(*this, priorityLabel(p)));
  // There may be fewer icons than rules: with three icons, rule 3 changes the label but leaves the
  // earlier sprite in place.
  if (kl::Image* img = priorityIcon.get(); img && p < static_cast<int>(priorityIcons.size()))
    img->sprite = priorityIcons[static_cast<std::size_t>(p)];
}

void TurretBase::setSellPending(bool on) {
  // Set before the early return below, so the two-tap rule works even on a spot without a sell
  // button. -1 means no sale because a real time of 0 counts as pending.
  sellPendingSince_ = on ? time().unscaledTime : -1;
  // The sell button shows either its coin and refund or the confirmation.
  kl::GameObject* sell = at(&gameObject(), {0, 0, 1});
  if (!sell) return;
  for (std::size_t i : {0u, 2u})
    if (kl::GameObject* o = sell->child(i)) o->setActive(!on);
  // The text is written only when the confirmation turns on, with the refund in whole coins: a
  // price of 75 shows "+37".
  if (kl::Label* l = sellConfirmTxt.get()) {
    l->gameObject().setActive(on);
    if (const TurretAI* t = CurrentTurret.get(); on && t)
      l->setText(LanguageContainer::phrase(*this, "CONFIRM") + "\n+" + std::to_string(SellRefund(t->price)));
  }
}

void TurretBase::SellPressed() {
  if (!CurrentTurret) return;
  // No time to confirm in: the first tap sells.
  if (isSellPending() || sellConfirmSeconds <= 0.f) {
    DestroyCurrentTurret();
    return;
  }
  setSellPending(true);
}

void TurretBase::CycleTargetPriority() {
  TurretAI* t = CurrentTurret.get();
  if (!t) return;
  if (isSellPending()) setSellPending(false);
  t->SetTargetPriority(TurretAI::nextPriority(t->targetPriority));
  refreshPriority();
}

void TurretBase::refreshLevel() {
  TurretAI* t = CurrentTurret.get();
  if (!t) return;
  // turretLevel counts from 0, so levels 0, 1 and 2 read "1", "2" and "3".
  if (kl::Label* l = levelTxt.get()) l->setText(std::to_string(t->turretLevel + 1));
  // The level-up button's price tag: the coins a level-up takes, nothing at the top level.
  if (kl::GameObject* up = at(&gameObject(), {0, 0, 0}))
    if (auto* tag = up->getComponent<PriceTag>())
      tag->price = t->turretLevel < 2 ? static_cast<int>(LevelUpCost(t->price)) : -1;
}

void TurretBase::UpdateCurrentTurret(TurretAI* _turret) {
  // A turret registers itself while it is created, which may come before this spot first ran.
  findLayout();
  // The first turret to register holds the spot, and another is ignored until CurrentTurret is
  // emptied. A null argument just refreshes the displays of the turret already here.
  if (!CurrentTurret && _turret) CurrentTurret = _turret;
  TurretAI* t = CurrentTurret.get();
  if (!t) return;
  if (kl::Label* l = upgradePriceTxt.get()) l->setText(costText(LevelUpCost(t->price)));
  if (kl::Label* l = sellPriceTxt.get()) l->setText("+" + std::to_string(SellRefund(t->price)));
  refreshLevel();
  refreshPriority();
}

void TurretBase::CurrentTurretLevelUp() {
  if (isSellPending()) setSellPending(false);
  TurretAI* t = CurrentTurret.get();
  if (t && (t->turretLevel == 0 || t->turretLevel == 1)) {
    GameStatsController* g = gmStat.get();
    // A price of 75 costs 56.25: 56 is charged, the same whole number the price tag gets, while
    // the cost label reads "-56.25".
    const int cost = static_cast<int>(LevelUpCost(t->price));
    // The turret levels up only once BuySomething has agreed; without a GameStatsController
    // nothing is bought. The menu closes whatever the outcome.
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
  if (isSellPending()) setSellPending(false);
  // The refund reads the turret's price, so it is paid before the turret is removed.
  if (GameStatsController* g = gmStat.get()) g->AddMoney(SellRefund(t->price), transform().position());
  if (auto* sound = gameObject().getComponent<kl::AudioSource>()) sound->play();
  // The turret component sits below its template root, so the parent is removed to take the whole
  // build with it. A turret without a parent is removed by itself.
  if (kl::GameObject* root = t->gameObject().parent())
    scene().remove(*root);
  else
    scene().remove(t->gameObject());
  // Emptied here so that UpdateCurrentTurret accepts the next turret built on this spot.
  CurrentTurret.reset();
  EnableTBCanvas(false);
}

void TurretBase::EnableTBCanvas(bool On) {
  // Shown or hidden, the menu starts over: a sale asked for earlier is off.
  if (isSellPending()) setSellPending(false);
  if (kl::GameObject* menu = TBCanvas.get()) menu->setActive(On);
  if (On)
    if (TurretAI* t = CurrentTurret.get()) {
      t->SetVisualRadius();
      // Repeated at each opening, so a rule changed while the menu was closed shows correctly.
      refreshPriority();
    }
}
