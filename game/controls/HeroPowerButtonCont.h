#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <cstdint>
#include <string>

class buttonCont;

/// A hero button's cool-down display: the fill shows how far the cool-down has run, the label
/// counts the seconds down, and the button is usable only when the power is ready.
class HeroPowerButtonCont : public kl::Component {
 public:
  std::int32_t id = 0;
  kl::Ref<kl::Image> myImg;
  kl::Ref<buttonCont> btnC;
  kl::Ref<kl::Label> countDownTxt;

  void fields(kl::Fields& f) override;
  void started() override;
  void update() override;
  /// The count-down text: the nearest whole second ("0" in the last half second).
  static std::string countDown(float seconds);
};
