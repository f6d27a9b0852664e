/*
 * Sends a chosen quality level through the profile to the engine and, separately, switches on the
 * image whose index equals the given level.
 */
#include "game/profile/settingsCs.h"

#include "engine/core/Engine.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

void settingsCs::fields(kl::Fields& f) { f("images", images); }

void settingsCs::methods(kl::Methods& m) {
  m("SetQuality", &settingsCs::SetQuality);
  m("SetQualitySelection", &settingsCs::SetQualitySelection);
}

void settingsCs::started() { sl = scene().findFirst<SaveLoad>(); }

void settingsCs::SetQuality(int level) {
  SaveLoad* s = sl.get();
  if (!s) return;
  s->SetQualityProperty(level);
  // Applies the level the profile holds after the call, not the raw argument, so engine and
  // profile agree.
  engine().setQualityLevel(s->qualityID);
}

void settingsCs::SetQualitySelection(int level) {
  for (std::size_t i = 0; i < images.size(); ++i)
    if (kl::Image* img = images[i].get()) img->gameObject().setActive(static_cast<int>(i) == level);
}
