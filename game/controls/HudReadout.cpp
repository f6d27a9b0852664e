/*
 * Compares the level's health and troop number with the last values seen and rewrites a label only
 * when its number differs. A drop in health goes through `leaked`, which starts the flash and
 * places the pop-up; `update` then fades the flash frame by frame. The starting values -1 and -2
 * mark "nothing read yet", so the first readings fill the labels without a flash or a sound.
 */
#include "game/controls/HudReadout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/WorldLabel.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/WayPointMap.h"
#include "game/common/Palette.h"
#include "game/localization/LanguageContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

void HudReadout::fields(kl::Fields& f) {
  f("healthTxt", healthTxt);
  f("troopTxt", troopTxt);
  f("healthFill", healthFill);
  f("flashColor", flashColor);
  f("palette", palette);
  f("flashRole", flashRole);
  f("flashSeconds", flashSeconds);
  f("leakPopUp", leakPopUp);
  f("troopSfx", troopSfx);
}

void HudReadout::started() {
  gmStat = scene().findFirst<GameStatsController>();
  spawner = scene().findFirst<EnemySpawner>();
  if (kl::Image* fill = healthFill.get()) fillColor_ = fill->color;
}

std::string HudReadout::troopText(int currentTroopNumber, int troops, const std::string& word) {
  // The number counts from 0, so 1 of 7 troops shows "2/7". The clamp turns -1 into "0/7" and
  // keeps 7 at "7/7".
  const int shown = std::clamp(currentTroopNumber + 1, 0, std::max(troops, 0));
  return word + " " + std::to_string(shown) + "/" + std::to_string(std::max(troops, 0));
}

std::string HudReadout::healthText(float health) {
  char text[32];
  // `ceil` comes before the formatting, which alone would round 0.2 to "0"; this way it shows "1".
  std::snprintf(text, sizeof text, "%.0f", std::ceil(static_cast<double>(std::max(health, 0.f))));
  return text;
}

void HudReadout::leaked(float lost) {
  // The fill's own colour is taken as the flash starts: the palette may have changed it.
  if (flashLeft_ <= 0.f)
    if (kl::Image* fill = healthFill.get()) fillColor_ = fill->color;
  // A further leak during a flash restarts it at full length, but keeps the fill colour saved
  // above, since the bar is tinted at that moment.
  flashLeft_ = flashSeconds;
  const Palette* p = palette.get();
  flash_ = p ? p->color(flashRole, Palette::stored(*this), flashColor) : flashColor;
  kl::Template* t = leakPopUp.get();
  EnemySpawner* s = spawner.get();
  WayPointMap* map = s ? s->wpMap.get() : nullptr;
  // The flash is already set up by now, so a missing template or path costs only the pop-up.
  if (!t || !t->root() || !map || map->GetWayPointList().empty()) return;
  kl::GameObject* keep = map->GetWayPointList().back().get();
  if (!keep) return;
  kl::GameObject& copy = scene().instantiate(*t, keep->transform().position(), kl::Quat(1, 0, 0, 0));
  kl::GameObject* holder = copy.child(0);
  if (auto* label = holder && holder->child(1) ? holder->child(1)->getComponent<kl::WorldLabel>() : nullptr) {
    char text[32];
    // Rounds to one decimal, and `%g` drops a trailing zero: 2.04 shows "-2", 2.46 shows "-2.5".
    std::snprintf(text, sizeof text, "-%g", std::round(static_cast<double>(lost) * 10.0) / 10.0);
    label->setText(text);
  }
  scene().remove(copy, 2.f);
}

void HudReadout::update() {
  if (GameStatsController* g = gmStat.get()) {
    if (g->currentHealth != lastHealth_) {
      // Must run before `lastHealth_` is overwritten, as the loss is the difference of the two.
      // Healing updates the text without a flash.
      if (lastHealth_ >= 0.f && g->currentHealth < lastHealth_) leaked(lastHealth_ - g->currentHealth);
      lastHealth_ = g->currentHealth;
      if (kl::Label* l = healthTxt.get()) l->setText(healthText(lastHealth_));
    }
  }
  if (EnemySpawner* s = spawner.get()) {
    const int troop = s->GetCurrentTroopNumber();
    if (troop != lastTroop_) {
      if (lastTroop_ != -2 && troop >= 0)
        if (kl::Template* t = troopSfx.get(); t && t->root())
          scene().remove(scene().instantiate(*t, transform().position(), kl::Quat(1, 0, 0, 0)), 3.f);
      lastTroop_ = troop;
      if (kl::Label* l = troopTxt.get())
        l->setText(troopText(troop, static_cast<int>(s->troops.size()), LanguageContainer::phrase(*this, "TROOP")));
    }
  }
  if (flashLeft_ > 0.f) {
    // Real time, so a leak that loses the level (time scale 0) still finishes its flash.
    flashLeft_ = std::max(0.f, flashLeft_ - time().unscaledDeltaTime);
    const float k = flashSeconds > 0.f ? flashLeft_ / flashSeconds : 0.f;
    // `k` runs from 1 to 0: the pulse is 1 at the start, 0 at k = 0.75, 0.5 at k = 0.5 and 0 at
    // the end, which leaves the fill in its saved colour.
    const float pulse = k * (0.5f + 0.5f * std::cos((1.f - k) * 4.f * 3.14159265f));  // two blinks, fading
    if (kl::Image* fill = healthFill.get())
      fill->color = {fillColor_.r + (flash_.r - fillColor_.r) * pulse, fillColor_.g + (flash_.g - fillColor_.g) * pulse,
                     fillColor_.b + (flash_.b - fillColor_.b) * pulse, fillColor_.a};
  }
}
