#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/profile/Worlds.h"

#include <array>
#include <cstdint>

/// A level button of the menu's world panels: names its level (`worldID`, `levelID`) for the
/// menu's tap and draws the level's best star count as a row of golden and empty stars, and,
/// with a `lockedLook`, whether the level is still locked.
/// Shape it relies on: the button's first child holds, at its first child, the star row, whose
/// first three children carry the star images.
class levelHandler : public kl::Component {
 public:
  // Authored.
  std::int32_t worldID = 0;
  std::int32_t levelID = 0;
  kl::Ref<Worlds> worlds;
  kl::Ref<kl::Sprite> goldenStar;
  kl::Ref<kl::Sprite> emptyStar;
  /// Optional: shown over the button while the level is not open yet (a dimmed tile and a lock).
  kl::Ref<kl::GameObject> lockedLook;
  // Code: the three star images, left to right.
  std::array<kl::Ref<kl::Image>, 3> images;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;

  /// Finds the three star images by child position (one diagnostic for a missing one).
  void GetImages();
  /// Shows `starAmount` (limited to 0..3) golden stars from the left, the rest empty.
  void SetStars(int starAmount);
};
