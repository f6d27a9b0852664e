#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>

namespace kl {
class GameObject;
class Image;
class Label;
class Sprite;
class Template;
}  // namespace kl
class GameStatsController;
class Palette;

/// Says "you cannot afford this" on a priced control (a build button, a level-up button, a hero
/// button): while the level's coins are below `price`, the control's background turns grey,
/// its price text red, and the control is held back so that a press buys nothing; such a press
/// wobbles the control and plays `cantAffordSfx`. The owner of the price sets it (the build
/// menu, the build spot, the hero powers); a negative price means nothing to pay. Coins are
/// read every frame, so the look follows the coins as they rise and fall. With a `palette`, the
/// colours come from its roles (`priceRole` while affordable, `greyRole` and `redRole` while
/// not) in the player's palette; `lockMark` is shown while the price is out of reach, in both
/// palettes, so the cue never rests on colour alone.
class PriceTag : public kl::Component {
 public:
  kl::Ref<kl::Label> priceTxt;     ///< the price text, red while the price is out of reach
  kl::Ref<kl::Image> background;   ///< greyed while out of reach; empty: the Image on this object
  kl::Ref<kl::Sprite> greySprite;  ///< the background's sprite while out of reach, else...
  kl::Color greyColor = kl::Color::bytes(120, 124, 128);  ///< ...its tint
  kl::Color redColor = kl::Color::bytes(255, 72, 60);
  kl::Ref<Palette> palette;  ///< when set, its roles replace the colours above
  std::string priceRole;     ///< empty: the price label keeps its own colour while affordable
  std::string greyRole = "unaffordable";
  std::string redRole = "unaffordablePrice";
  kl::Ref<kl::GameObject> lockMark;     ///< shown while out of reach
  kl::Ref<kl::Template> cantAffordSfx;  ///< played on a press that cannot be paid
  float wobbleDegrees = 9.f;
  float wobbleSeconds = 0.35f;

  std::int32_t price = -1;
  kl::Ref<GameStatsController> gmStat;

  void fields(kl::Fields& f) override;
  void started() override;
  void enabled() override;
  void update() override;

  /// True when the coins cover the price (or there is nothing to pay).
  bool affordable() const;
  /// True while the control shows and behaves as out of reach (greyed, red price, held back).
  bool showsUnaffordable() const { return shown_ == 0; }
  /// A press on the control: wobble and sound when it cannot be paid.
  void pressed();
  /// Paints the control again in the stored palette (the player switched palettes).
  void repaint();

 private:
  void apply(bool canPay);
  int shown_ = -1;  // -1 not applied yet, 0 out of reach, 1 affordable
  kl::Color backgroundColor_, priceColor_;
  int choice_ = 0;  // the palette painted with
  kl::Ref<kl::Sprite> backgroundSprite_;
  float wobbleLeft_ = 0.f;
};
