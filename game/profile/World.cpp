/*
 * Keeps one world's star counts within 0 to 3, by clamping new results and by checking a whole
 * list in persistedProblem. A level index is tested before the list is touched, so an unknown
 * level is logged and changes nothing.
 */
#include "game/profile/World.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <string>

void World::fields(kl::Fields& f) { f("worldLevels", worldLevels, kl::Range{0, 3}); }

std::string World::persistedProblem() const {
  // Reports the first bad count by its place: {1, 5} gives "/worldLevels/1: 5 stars (0 to 3)".
  for (std::size_t i = 0; i < worldLevels.size(); ++i)
    if (worldLevels[i] < 0 || worldLevels[i] > 3)
      return "/worldLevels/" + std::to_string(i) + ": " + std::to_string(worldLevels[i]) + " stars (0 to 3)";
  return {};
}

std::int32_t World::GetLevelStar(int LevelID) const {
  if (LevelID < 0 || LevelID >= GetWorldLenght()) {
    kl::diagnostic("World " + path() + ": no level " + std::to_string(LevelID));
    return 0;
  }
  return worldLevels[static_cast<std::size_t>(LevelID)];
}

void World::SetLevelStar(int LevelID, int star) {
  if (LevelID < 0 || LevelID >= GetWorldLenght()) {
    kl::diagnostic("World " + path() + ": no level " + std::to_string(LevelID) + " to record stars on");
    return;
  }
  const std::int32_t clamped = std::clamp(star, 0, 3);
  std::int32_t& stored = worldLevels[static_cast<std::size_t>(LevelID)];
  // With 2 stored, a result of 1 leaves 2.
  if (stored < clamped) stored = clamped;
}
