#pragma once

#include "engine/core/DataAsset.h"

#include <cstdint>
#include <string>
#include <vector>

/// One world of the campaign: the best star count (0..3) earned on each of its levels, in level
/// order. The list's length is the number of levels; only a saved file replaces it.
class World : public kl::DataAsset {
 public:
  std::vector<std::int32_t> worldLevels;

  void fields(kl::Fields& f) override;
  /// A saved star count outside 0..3 makes the file damaged.
  std::string persistedProblem() const override;

  std::int32_t GetWorldLenght() const { return static_cast<std::int32_t>(worldLevels.size()); }
  /// Stored stars of a level; 0 (with a diagnostic) for a level the world does not have.
  std::int32_t GetLevelStar(int LevelID) const;
  /// Records a result: the star count is clamped to 0..3 and only ever raises the stored one.
  void SetLevelStar(int LevelID, int star);
};
