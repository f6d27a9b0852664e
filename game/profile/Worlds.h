#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/profile/World.h"

#include <cstdint>
#include <vector>

/// The campaign's worlds in play order. A world's index is its world id, a level's index in its
/// world is its level id. Holds references only; the progress lives in the World assets.
class Worlds : public kl::DataAsset {
 public:
  std::vector<kl::Ref<World>> worldsArray;

  void fields(kl::Fields& f) override;

  std::int32_t GetWorldCount() const { return static_cast<std::int32_t>(worldsArray.size()); }
  /// Levels of a world; 0 (with a diagnostic) for a world that is not in the list.
  std::int32_t GetWorldLenght(int WorldID) const;
  std::int32_t GetLevelStar(int WorldID, int LevelID) const;
  void SetLevelStar(int WorldID, int LevelID, int star);
  /// The level to play next: the first level without stars in play order, or the last level of
  /// the last world when every level has stars; (0, 0) when there is none.
  kl::Vec2 GetLastLevel() const;
  /// Whether the player may play a level: every level up to the one to play next is open.
  bool IsLevelOpen(int WorldID, int LevelID) const { return levelIsOpen(GetLastLevel(), WorldID, LevelID); }
  /// The same rule against a level to play next that the caller already has.
  static bool levelIsOpen(kl::Vec2 last, int WorldID, int LevelID) {
    return last.x > static_cast<float>(WorldID) ||
           (last.x == static_cast<float>(WorldID) && last.y >= static_cast<float>(LevelID));
  }

 private:
  World* world(int WorldID) const;
};
