#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <cstdint>

/// One card of the turret store: the picture of a turret appearance and whether the player
/// owns it ("Owned") or what it costs in gems. The store builds the cards and binds their
/// buttons; the card only shows.
///
/// Card template layout (child positions the store relies on): the root carries CardCs, child 1
/// is the selection marker, the second-to-last child carries the card's Button and
/// PointerEvents.
class CardCs : public kl::Component {
 public:
  kl::Ref<kl::Label> txtPrice;
  kl::Ref<kl::Image> image;
  /// Optional: a gem badge shown with a price and hidden for an owned appearance.
  kl::Ref<kl::GameObject> gemIcon;
  kl::Color ownedColor{0.56f, 0.89f, 0.53f, 1.f};
  kl::Color priceColor{0.21f, 0.82f, 0.91f, 1.f};

  void fields(kl::Fields& f) override;

  void SetOwned();
  void SetPrice(std::int32_t gems);
  /// The selection marker (child 1), or nullptr when the card has none.
  kl::GameObject* marker() const { return gameObject().child(1); }
  /// The child carrying the card's button and pointer events (the second-to-last one).
  kl::GameObject* buttonHolder() const;
};
