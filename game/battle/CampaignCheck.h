#pragma once

#include "engine/content/ContentDatabase.h"

#include <vector>

/// The content check of the campaign as a whole, over the built scenes of the build list:
/// every level the menu's world list names is a scene of the build list at the index the menu
/// will load, and that scene is that level; every level scene is reachable from the menu; and
/// in every level the path starts at its spawn (the cave) and ends at the keep, no build spot
/// lies on the road, and every troop names an enemy template that exists.
class CampaignCheck {
 public:
  static void checkBuildList(const std::vector<kl::ContentDatabase::BuiltScene>& scenes, kl::ContentErrors& errors);

  /// How far (horizontally, in world units) the first way-point may lie from the cave and the
  /// last from the keep.
  static constexpr float kEndReach = 3.f;
};
