/*
 * Runs the turret store: builds a card for each look, previews the chosen one on a display base,
 * sells skins for gems and fades part of the interface when idle. A TurretKey names a look, x
 * being the turret kind and y the skin, negative for the base look. Pressing a card's button leads
 * through SetTurretInfo, which sets currentTurretID; the buying methods all work on that key.
 * Ownership lives in the TurretBought list, gems in SaveLoad, and the cards are only updated to
 * match them.
 */
#include "game/menu/TurretStore.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"
#include "game/profile/PersistableSO.h"
#include "game/turrets/TurretAI.h"

#include <algorithm>
#include <cstdio>

void TurretStore::fields(kl::Fields& f) {
  f("hideOnBush", hideOnBush);
  f("turretPrefabs", turretPrefabs);
  f("cardPrefab", cardPrefab);
  f("turretBase", turretBase);
  f("levelTXT", levelTXT);
  f("buyButton", buyButton);
  f("buyConfirmPanel", buyConfirmPanel);
  f("diamondButton", diamondButton);
  f("buyConfirmSprite", buyConfirmSprite);
  f("saveLoad", saveLoad);
  f("turretDetailPanel", turretDetailPanel);
  f("turretSpriteDetail", turretSpriteDetail);
  f("dps", dps);
  f("range", range);
}

void TurretStore::methods(kl::Methods& m) {
  m("BuyButtonClicked", &TurretStore::BuyButtonClicked);
  m("Buy", &TurretStore::Buy);
  m("BackToStoreBtn", &TurretStore::BackToStoreBtn);
  m("SetLevel", &TurretStore::SetLevel);
  m("ResetTurrets", &TurretStore::ResetTurrets);
  m("SetAttackRange", &TurretStore::SetAttackRange);
  m("SetVisibility", &TurretStore::SetVisibility);
  m("SetAlpha", &TurretStore::SetAlpha);
  m("HidePopUp", &TurretStore::HidePopUp);
}

namespace {

void show(const kl::Ref<kl::GameObject>& o, bool on) {
  if (kl::GameObject* g = o.get()) g->setActive(on);
}

// A key as the log writes it: "(1.0, -1.0)".
std::string keyText(TurretKey k) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", static_cast<double>(k.x), static_cast<double>(k.y));
  return buf;
}

// The TurretAI of a turret template or copy: on the root's first child.
TurretAI* turretAIOf(const kl::GameObject* root) {
  kl::GameObject* head = root ? root->child(0) : nullptr;
  return head ? head->getComponent<TurretAI>() : nullptr;
}

}  // namespace

// Turns the float key into whole numbers, so that map lookups do not hang on exact float equality:
// (1, -0.5) and (1, -1) both become {1, -1}, while (1, 0) stays the separate {1, 0}.
std::pair<int, int> TurretStore::cardKey(TurretKey key) {
  // Any negative y is the base look, even a fraction that would truncate to 0.
  return {turretIdOf(key), key.y < 0 ? -1 : skinIdOf(key)};
}

CardCs* TurretStore::card(TurretKey key) const {
  const auto it = cards.find(cardKey(key));
  return it == cards.end() ? nullptr : it->second.get();
}

TurretBought* TurretStore::bought() const {
  TurretPrefabs* p = turretPrefabs.get();
  return p ? p->GetTurretBought() : nullptr;
}

// The lookup table is taken before any card exists, because the cards' pressed listeners lead to
// PopUpDetails, which reads it.
void TurretStore::started() {
  if (TurretPrefabs* p = turretPrefabs.get()) dict = p->GetLookupTable();
  SetAllTurrets();
  CheckBuyButton();
}

// Each enabling starts the idle count afresh. The flag is cleared here by hand because SetAlpha
// only ever sets it.
void TurretStore::enabled() {
  timeSinceLastClick = 0;
  isHidden = false;
  SetAlpha(1);
}

// Makes the cards kind by kind, the base look before its skins: a kind 0 with two skins gives (0,
// -1), (0, 0) and (0, 1). The cards are children of this object, so this is also their order of
// creation under it.
void TurretStore::SetAllTurrets() {
  // Built again, the cards replace the earlier ones.
  for (const auto& [key, ref] : cards)
    if (CardCs* c = ref.get()) scene().remove(c->gameObject());
  cards.clear();
  TurretPrefabs* catalogue = turretPrefabs.get();
  TurretBought* b = bought();
  kl::Template* t = cardPrefab.get();
  if (!catalogue || !b || !t || !t->root()) {
    kl::diagnostic("TurretStore on " + gameObject().path() + ": needs turretPrefabs with its turretB and a cardPrefab");
    return;
  }
  // The ownership list is shaped to the catalogue when the menu starts; should it still differ,
  // only kinds both know get cards.
  int kinds = b->GetLenghtForStore();
  // Taking the smaller count keeps k valid in both lists: 5 owned kinds against 4 in the catalogue
  // give cards for kinds 0 to 3.
  if (kinds != static_cast<int>(catalogue->turretPrefabs.size())) {
    kl::diagnostic("TurretStore: the ownership list has " + std::to_string(kinds) + " turrets, the catalogue " +
                   std::to_string(catalogue->turretPrefabs.size()));
    kinds = std::min(kinds, static_cast<int>(catalogue->turretPrefabs.size()));
  }
  for (int k = 0; k < kinds; ++k) {
    makeCard(TurretKey(static_cast<float>(k), -1.f));
    const int skins = catalogue->GetLenghtOfSkins(k);
    for (int s = 0; s < skins; ++s) makeCard(TurretKey(static_cast<float>(k), static_cast<float>(s)));
  }
}

// Expects the catalogue and the card template to have been checked by SetAllTurrets, and uses both
// without a test.
void TurretStore::makeCard(TurretKey key) {
  TurretPrefabs* catalogue = turretPrefabs.get();
  kl::GameObject& o = scene().instantiate(*cardPrefab.get(), &gameObject());
  // Named by its key ("Card 1 base", "Card 1 0"), so each card has a path of its own.
  o.setName("Card " + std::to_string(turretIdOf(key)) + " " +
            (key.y < 0 ? std::string("base") : std::to_string(skinIdOf(key))));
  CardCs* c = o.getComponent<CardCs>();
  if (!c) {
    kl::diagnostic("TurretStore: the card template has no CardCs at its root");
    return;
  }
  if (kl::Sprite* s = catalogue->GetSprite(key))
    if (kl::Image* img = c->image.get()) img->sprite = s;
  // Registered under the whole-number key, so that selection, the pop-up and a purchase can find
  // this card again.
  cards[cardKey(key)] = c;
  // Base looks count as owned without asking the list, so they never show a price.
  if (key.y < 0 || (bought() && bought()->CheckTurret(key)))
    c->SetOwned();
  else
    c->SetPrice(catalogue->GetDiamondPriceOfTurret(key));
  kl::GameObject* holder = c->buttonHolder();
  // Without a holder the card still shows its state but reacts to nothing.
  if (!holder) return;
  // The listeners capture a Ref instead of this and test it on every event, so a reference that
  // has become null makes the event do nothing. The key is captured by value, as each card needs
  // its own.
  const kl::Ref<TurretStore> self(this);
  if (auto* button = holder->getComponent<kl::Button>())
    button->addListener([self, key] {
      if (TurretStore* s = self.get()) s->SetTurretInfo(key);
    });
  if (auto* events = holder->getComponent<kl::PointerEvents>()) {
    events->addPressedListener([self, key] {
      if (TurretStore* s = self.get()) s->PopUpDetails(key);
    });
    events->addLeftListener([self] {
      if (TurretStore* s = self.get()) s->HidePopUp();
    });
  }
}

// Moves the selection marker to one card and tells whether that was a change. The marker's own
// active flag is the record of the selection, so a card without a marker counts as newly chosen on
// every press. A repeated press returns false and leaves the preview and its level alone.
bool TurretStore::SetACardSelected(TurretKey id) {
  CardCs* chosen = card(id);
  kl::GameObject* marker = chosen ? chosen->marker() : nullptr;
  const bool fresh = !(marker && marker->activeSelf());
  if (fresh) clearPreview();
  // All markers go off before the chosen one goes on, which leaves at most one lit whatever was
  // lit before.
  for (const auto& [key, ref] : cards)
    if (CardCs* c = ref.get())
      if (kl::GameObject* m = c->marker()) m->setActive(false);
  if (marker) marker->setActive(true);
  return fresh;
}

// Returns the level to index 0 along with its label, since the next preview starts from the first
// level.
void TurretStore::clearPreview() {
  if (kl::GameObject* t = currentTurret.get()) scene().remove(*t);
  currentTurret.reset();
  trrtLevel = 0;
  if (kl::Label* l = levelTXT.get()) l->setText("1");
}

// Puts the chosen look on the display base and records it as the selection. The marker moves
// first, which also removes the earlier preview, so two turrets never stand on the base through
// this path.
void TurretStore::SetTurretInfo(TurretKey turretID) {
  if (!SetACardSelected(turretID)) return;  // the selected card again: nothing changes
  TurretPrefabs* catalogue = turretPrefabs.get();
  kl::GameObject* base = turretBase.get();
  kl::Template* t = catalogue ? catalogue->GetPrefab(turretID) : nullptr;
  if (!base || !t || !t->root()) {
    kl::diagnostic("TurretStore: no display base or no template for turret " + keyText(turretID));
    return;
  }
  pos = base->transform().position();
  // Lifts the turret to the top of the base's collider, so it stands on the base; without a
  // collider it is placed at the base's own position.
  if (const auto* collider = base->getComponent<kl::Collider>()) pos.y = collider->bounds().max().y;
  kl::GameObject& preview = scene().instantiate(*t, pos, kl::Quat(1, 0, 0, 0), base);
  currentTurret = preview;
  currentTurretID = turretID;
  TurretAI* ai = turretAIOf(&preview);
  // A copy of the ranges is kept so that SetLevel can resize the ring; a preview without a
  // TurretAI leaves it empty and the ring at 0.
  TRanges = ai ? ai->attackRange : std::vector<float>{};
  if (kl::Material* m = catalogue->GetMaterial(turretID)) {
    // The material goes on the first child of the first child, so turret templates need their mesh
    // renderer there to take a skin's material.
    kl::GameObject* head = preview.child(0);
    kl::GameObject* mesh = head ? head->child(0) : nullptr;
    if (auto* r = mesh ? mesh->getComponent<kl::MeshRenderer>() : nullptr) r->material = m;
  }
  SetAttackRange(TRanges.empty() ? 0.f : TRanges[0]);
  if (TurretBought* b = bought()) {
    // The selection is read before and after the change, so a choice that leaves it as it was
    // causes no save.
    const int before = b->GetSelectedID(turretIdOf(turretID));
    b->SetSelectedID(turretID);
    if (b->GetSelectedID(turretIdOf(turretID)) != before) saveOwnership();
  }
  // Has to come after currentTurretID is set, since the button's state is worked out from it.
  CheckBuyButton();
}

void TurretStore::saveOwnership() {
  // The gems are saved the moment they are paid; the skin they bought (and the look chosen)
  // must be too, or a game killed before the menu ends keeps the payment and loses the skin.
  if (PersistableSO* p = scene().findFirst<PersistableSO>()) p->Save();
}

// Fills and places the detail pop-up for the card being pressed. It depends on neither the
// selection nor the preview, so holding a card shows its figures without choosing it.
void TurretStore::PopUpDetails(TurretKey turretID) {
  kl::GameObject* panel = turretDetailPanel.get();
  if (panel) {
    panel->setActive(true);
    if (CardCs* c = card(turretID)) {
      kl::GameObject* parent = panel->parent();
      auto* r = panel->getComponent<kl::Rect>();
      auto* pr = parent ? parent->getComponent<kl::Rect>() : nullptr;
      if (r && pr) {
        // The pop-up's pivot goes to the card's x, worked out in the parent's rectangle (as the
        // layout will place it), and kept inside that rectangle.
        const kl::Box frame = pr->localBox();
        // Example: a parent 800 wide with min.x -400, and a pop-up 200 wide with anchors and pivot
        // at 0.5. The anchor reference is 0 and the pivot may lie between -300 and 300, so a card
        // at x 380 puts it at 300, its right edge on the parent's edge at 400.
        const float aMin = frame.min.x + r->anchorMin().x * frame.size.x;
        const float aMax = frame.min.x + r->anchorMax().x * frame.size.x;
        const float anchorRef = aMin + (aMax - aMin) * r->pivot().x;
        const float width = aMax - aMin + r->sizeDelta().x;
        float x = parent->transform().inverseTransformPoint(c->transform().position()).x;
        const float lo = frame.min.x + r->pivot().x * width, hi = frame.max().x - (1 - r->pivot().x) * width;
        // A pop-up wider than its parent makes lo exceed hi, for which std::clamp is undefined; x
        // then stays at the card.
        if (lo <= hi) x = std::clamp(x, lo, hi);
        // The anchored position counts from the anchor reference, not from the parent's origin,
        // hence the subtraction. The height stays as authored.
        r->setAnchoredPosition({x - anchorRef, r->anchoredPosition().y});
      }
    }
  }
  TurretPrefabs* catalogue = turretPrefabs.get();
  const int t = turretIdOf(turretID);
  // The picture is the base look's too, whichever skin's card was pressed.
  if (catalogue)
    if (kl::Sprite* s = catalogue->GetSprite(TurretKey(static_cast<float>(t), -1.f)))
      if (kl::Image* img = turretSpriteDetail.get()) img->sprite = s;
  // The statistics are always the base template's, also for a skin's card.
  const auto it = dict.find(t);
  kl::Template* baseT = it == dict.end() ? nullptr : it->second.get();
  const TurretAI* ai = baseT ? turretAIOf(baseT->root()) : nullptr;
  if (!ai) {
    kl::diagnostic("TurretStore: no turret template with a TurretAI for turret " + std::to_string(t));
    return;
  }
  if (kl::Label* l = dps.get()) l->setText(dpsText(ai->damage, ai->timeBetweenAttacks));
  if (kl::Label* l = range.get()) l->setText(rangeText(ai->attackRange));
}

void TurretStore::HidePopUp() { show(turretDetailPanel, false); }

// Gives one line for each of three levels, damage divided by the time between attacks. Damage {10,
// 15} with times {0.5, 0.6, 0.4} gives "20.00", "25.00" and "-", as the third level has no damage
// value. The dash keeps the lines in step with the levels.
std::string TurretStore::dpsText(const std::vector<float>& damage, const std::vector<float>& timeBetweenAttacks) {
  std::string out;
  for (std::size_t lvl = 0; lvl < 3; ++lvl) {
    if (lvl) out += '\n';
    // Written as !(x > 0) so that NaN is caught along with zero and negative times, before the
    // division.
    if (lvl >= damage.size() || lvl >= timeBetweenAttacks.size() || !(timeBetweenAttacks[lvl] > 0)) {
      out += "-";
      continue;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(damage[lvl] / timeBetweenAttacks[lvl]));
    out += buf;
  }
  return out;
}

// Follows the same three-line form as dpsText, so the two labels can be read side by side: {2.5,
// 3} gives "2.5", "3.0" and "-".
std::string TurretStore::rangeText(const std::vector<float>& attackRange) {
  std::string out;
  for (std::size_t lvl = 0; lvl < 3; ++lvl) {
    if (lvl) out += '\n';
    if (lvl >= attackRange.size()) {
      out += "-";
      continue;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(attackRange[lvl]));
    out += buf;
  }
  return out;
}

// Enables buying only for a skin that is not yet owned; a base look, or a missing ownership list,
// leaves the button disabled.
void TurretStore::CheckBuyButton() {
  kl::Button* b = buyButton.get();
  if (!b) return;
  const TurretBought* owned = bought();
  const bool skin = currentTurretID.x >= 0 && currentTurretID.y >= 0;
  b->setInteractable(skin && owned && !owned->CheckTurret(currentTurretID));
}

// Opens the confirmation for the current look and prepares its gem button, whose child 1 must hold
// the price label. Nothing is paid here; Buy looks up the price and the balance again.
void TurretStore::BuyButtonClicked() {
  kl::log("trying to buy :" + keyText(currentTurretID));
  show(buyConfirmPanel, true);
  TurretPrefabs* catalogue = turretPrefabs.get();
  const int price = catalogue ? catalogue->GetDiamondPriceOfTurret(currentTurretID) : 0;
  if (kl::Image* img = buyConfirmSprite.get(); img && catalogue) img->sprite = catalogue->GetSprite(currentTurretID);
  kl::GameObject* gemButton = diamondButton.get();
  if (!gemButton) return;
  if (kl::GameObject* priceObject = gemButton->child(1))
    if (auto* l = priceObject->getComponent<kl::Label>()) l->setText(std::to_string(price));
  const SaveLoad* profile = saveLoad.get();
  // Having exactly the price is enough: 50 gems allow a skin costing 50.
  if (auto* b = gemButton->getComponent<kl::Button>()) b->setInteractable(profile && profile->Diamond() >= price);
}

void TurretStore::Buy() {
  TurretPrefabs* catalogue = turretPrefabs.get();
  TurretBought* b = bought();
  SaveLoad* profile = saveLoad.get();
  const bool skin = currentTurretID.x >= 0 && currentTurretID.y >= 0;
  // Only a skin not yet owned can be paid for: nothing is ever charged twice.
  if (catalogue && b && profile && skin && !b->CheckTurret(currentTurretID)) {
    const int price = catalogue->GetDiamondPriceOfTurret(currentTurretID);
    if (profile->Diamond() - price < 0) {
      kl::logError("Not enough diamond");
    } else {
      // Payment comes first, then ownership, and the save last, so that what is saved already
      // includes the new skin.
      profile->IncreaseOrDecreaseDiamond(-price);
      b->BuyTurret(currentTurretID);
      saveOwnership();
      // The cards are not rebuilt after a purchase, so the button and this one card are brought up
      // to date by hand.
      if (kl::Button* buy = buyButton.get()) buy->setInteractable(false);
      if (CardCs* c = card(currentTurretID)) c->SetOwned();
    }
  }
  // The panel closes whether the purchase went through or not.
  show(buyConfirmPanel, false);
}

void TurretStore::BackToStoreBtn() { show(buyConfirmPanel, false); }

// Steps the preview's level within 0 to 2, shown as 1 to 3, so pressing up at 3 stays at 3. The
// label changes even with no turret on the base; the turret and the ring change only when there is
// one.
void TurretStore::SetLevel(bool up) {
  trrtLevel = std::clamp(trrtLevel + (up ? 1 : -1), 0, 2);
  if (kl::Label* l = levelTXT.get()) l->setText(std::to_string(trrtLevel + 1));
  if (TurretAI* ai = turretAIOf(currentTurret.get())) {
    ai->turretLevel = trrtLevel;
    ai->SetRadius();
    ai->SetAnimationSpeed();
    // A turret with fewer ranges than levels keeps the ring at its last size.
    if (trrtLevel < static_cast<int>(TRanges.size())) SetAttackRange(TRanges[static_cast<std::size_t>(trrtLevel)]);
  }
}

// Switching the markers off matters beyond the looks: SetACardSelected takes a lit marker as
// already chosen, so without this a press on the same card would not bring its preview back.
void TurretStore::ResetTurrets() {
  clearPreview();
  for (const auto& [key, ref] : cards)
    if (CardCs* c = ref.get())
      if (kl::GameObject* m = c->marker()) m->setActive(false);
  SetAttackRange(0);
}

// The ring must be child 0 of the base. The factor 2 turns a radius into a width: range 3 gives
// scale 6 on each axis, and 0 shrinks the ring to nothing.
void TurretStore::SetAttackRange(float scale) {
  kl::GameObject* base = turretBase.get();
  if (kl::GameObject* ring = base ? base->child(0) : nullptr) ring->transform().setLocalScale(kl::Vec3(2 * scale));
}

// Takes effect at the next update. While the lock is on, the idle count neither grows nor
// restarts, so it goes on from its old value once the lock is off.
void TurretStore::SetVisibility(bool v) { visibleLock = v; }

// Reaching 0 marks the groups as hidden, which stops the fade in update; callers that bring the
// alpha back must clear the flag themselves.
void TurretStore::SetAlpha(float a) {
  for (const auto& g : hideOnBush)
    if (kl::CanvasGroup* c = g.get()) c->setAlpha(a);
  if (a <= 0) isHidden = true;
}

void TurretStore::update() {
  if (visibleLock) {
    SetAlpha(1);
    isHidden = false;
    return;
  }
  const kl::Input& in = engine().input();
  // A held pointer or a finger on the screen counts as activity in every frame, so the fade cannot
  // begin during a long press.
  if (in.pointerHeld || !in.touches.empty()) {
    timeSinceLastClick = 0;
    SetAlpha(1);
    isHidden = false;
    return;
  }
  // Real seconds: the fade keeps its pace whatever the game speed.
  timeSinceLastClick += time().unscaledDeltaTime;
  // Once fully hidden there is nothing left to fade, so the groups are not written again until
  // input or the lock clears the flag.
  if (isHidden) return;
  // The fade takes one second after the delay: with timeUntilHide at 5, an idle time of 5.25 gives
  // alpha 0.75, and from 6 on the clamp holds it at 0, which sets isHidden.
  if (timeSinceLastClick > timeUntilHide) SetAlpha(1 - std::clamp(timeSinceLastClick - timeUntilHide, 0.f, 1.f));
}
