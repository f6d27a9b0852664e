#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/common/TurretKey.h"
#include "game/menu/CardCs.h"
#include "game/profile/SaveLoad.h"
#include "game/turrets/TurretPrefabs.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

/// The turret store of the main menu. It builds one card per turret key (every kind's base
/// look, then its skins) under its own object, shows the chosen card's turret as a live preview
/// on the display base with its range ring, steps that preview through the three levels, shows
/// a kind's damage per second and range per level while a card is held, makes an owned look the
/// one built in battle, and sells skins for gems through a confirmation panel. Parts of its
/// interface (`hideOnBush`) fade out after a while without touch so the preview can be seen.
class TurretStore : public kl::Component {
 public:
  // Authored.
  std::vector<kl::Ref<kl::CanvasGroup>> hideOnBush;
  kl::Ref<TurretPrefabs> turretPrefabs;
  kl::Ref<kl::Template> cardPrefab;
  /// The display base: its collider's top is where the preview stands; child 0 is the ring.
  kl::Ref<kl::GameObject> turretBase;
  kl::Ref<kl::Label> levelTXT;
  kl::Ref<kl::Button> buyButton;
  kl::Ref<kl::GameObject> buyConfirmPanel;
  /// The gem button of the confirmation panel; its child 1 carries the price text.
  kl::Ref<kl::GameObject> diamondButton;
  /// Optional: the confirmation's picture of the skin on offer.
  kl::Ref<kl::Image> buyConfirmSprite;
  kl::Ref<SaveLoad> saveLoad;
  kl::Ref<kl::GameObject> turretDetailPanel;
  kl::Ref<kl::Image> turretSpriteDetail;
  kl::Ref<kl::Label> dps;
  kl::Ref<kl::Label> range;

  // Run time.
  float timeSinceLastClick = 0.f;
  /// Seconds without touch before the fade-out starts; it then takes one second.
  float timeUntilHide = 2.5f;
  bool isHidden = false;
  kl::Vec3 pos{0.f};
  std::int32_t trrtLevel = 0;
  std::vector<float> TRanges;
  kl::Ref<kl::GameObject> currentTurret;
  TurretKey currentTurretID{-1.f, -1.f};
  std::map<std::pair<int, int>, kl::Ref<CardCs>> cards;
  std::map<std::int32_t, kl::Ref<kl::Template>> dict;
  bool visibleLock = false;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);

  void started() override;
  /// Each time the store opens its interface starts opaque, the idle clock at zero.
  void enabled() override;
  void update() override;

  /// Builds the cards, once: per turret kind its base card, then a card per skin.
  void SetAllTurrets();
  /// A card's click: selects it, shows its preview and, if owned, makes it the battle look.
  void SetTurretInfo(TurretKey turretID);
  /// A press on a card: the statistics pop-up of that card's turret kind.
  void PopUpDetails(TurretKey turretID);
  void HidePopUp();
  /// Moves the selection marker to `id`'s card; true when that card was not selected before
  /// (the preview is then removed and its level reset).
  bool SetACardSelected(TurretKey id);
  /// The buy button is interactable exactly for a skin that is not owned.
  void CheckBuyButton();
  void BuyButtonClicked();
  /// The gem button: pays the skin's price and records it as owned and selected.
  void Buy();
  void BackToStoreBtn();
  /// Steps the preview's level up or down, within 1..3.
  void SetLevel(bool up);
  /// Removes the preview and clears the selection marker; the selected key stays.
  void ResetTurrets();
  /// The store's range ring to local scale 2 x `scale` on every axis.
  void SetAttackRange(float scale);
  void SetVisibility(bool v);
  /// Every group of hideOnBush to alpha `a`; 0 marks the interface hidden.
  void SetAlpha(float a);

  /// "d.dd" lines (one per level) of damage per second, and "r.r" lines of range.
  static std::string dpsText(const std::vector<float>& damage, const std::vector<float>& timeBetweenAttacks);
  static std::string rangeText(const std::vector<float>& attackRange);
  /// The card of a key, or nullptr.
  CardCs* card(TurretKey key) const;

 private:
  static std::pair<int, int> cardKey(TurretKey key);
  TurretBought* bought() const;
  void makeCard(TurretKey key);
  void clearPreview();
  /// Writes the ownership asset (with the scene's other persisted assets) at once.
  void saveOwnership();
};
