/*
 * Polls the scene's `buttonCont` each frame for this power's remaining time and full cool-down,
 * and turns the pair into the image fill, the label text and the button's usable state.
 */
#include "game/controls/HeroPowerButtonCont.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "game/controls/buttonCont.h"

#include <cmath>
#include <cstdio>

void HeroPowerButtonCont::fields(kl::Fields& f) { f("id", id); }

void HeroPowerButtonCont::started() {
  // Relies on the child order: the fill image comes first, the count-down label second.
  kl::GameObject* fill = gameObject().child(0);
  kl::GameObject* label = gameObject().child(1);
  myImg = fill ? fill->getComponent<kl::Image>() : nullptr;
  countDownTxt = label ? label->getComponent<kl::Label>() : nullptr;
  btnC = scene().findFirst<buttonCont>();
}

std::string HeroPowerButtonCont::countDown(float seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(seconds));
  return text;
}

void HeroPowerButtonCont::update() {
  buttonCont* c = btnC.get();
  if (!c) return;
  const auto [t, cooldown] = c->GetTimerRatio(id);
  // `t` is the time left: 15 of 60 seconds gives |1 - 0.25| = 0.75 filled. A power without
  // cool-down shows full, which also avoids dividing by zero.
  if (kl::Image* img = myImg.get()) img->setFillAmount(cooldown > 0 ? std::abs(1.f - t / cooldown) : 1.f);
  kl::Button* button = gameObject().getComponent<kl::Button>();
  kl::Label* label = countDownTxt.get();
  if (t == 0.f) {
    if (label) label->gameObject().setActive(false);
    if (button) button->setInteractable(true);
  } else {
    if (label) {
      label->gameObject().setActive(true);
      label->setText(countDown(t));
    }
    if (button) button->setInteractable(false);
  }
}
