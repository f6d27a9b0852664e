#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/profile/SaveLoad.h"

#include <vector>

/// The quality buttons of the menu's settings panel: stores the chosen level in the profile,
/// applies it, and highlights the chosen button.
class settingsCs : public kl::Component {
 public:
  kl::Ref<SaveLoad> sl;
  std::vector<kl::Ref<kl::Image>> images;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;

  void SetQuality(int level);
  void SetQualitySelection(int level);
};
