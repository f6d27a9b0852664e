/*
 * Passes world and level ids on to the matching World asset. The lookups by id go through world(),
 * which logs a missing world; reads then give 0 and writes do nothing. GetLastLevel walks the list
 * itself and passes over a null entry silently.
 */
#include "game/profile/Worlds.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <string>

void Worlds::fields(kl::Fields& f) { f("worldsArray", worldsArray); }

World* Worlds::world(int WorldID) const {
  World* w = WorldID >= 0 && WorldID < GetWorldCount() ? worldsArray[static_cast<std::size_t>(WorldID)].get() : nullptr;
  if (!w) kl::diagnostic("Worlds " + path() + ": no world " + std::to_string(WorldID));
  return w;
}

std::int32_t Worlds::GetWorldLenght(int WorldID) const {
  const World* w = world(WorldID);
  return w ? w->GetWorldLenght() : 0;
}

std::int32_t Worlds::GetLevelStar(int WorldID, int LevelID) const {
  const World* w = world(WorldID);
  return w ? w->GetLevelStar(LevelID) : 0;
}

void Worlds::SetLevelStar(int WorldID, int LevelID, int star) {
  if (World* w = world(WorldID)) w->SetLevelStar(LevelID, star);
}

// With stars {3, 2} and {1, 0, 0} the result is (1, 1): world 1, level 1.
kl::Vec2 Worlds::GetLastLevel() const {
  const int count = GetWorldCount();
  for (int i = 0; i < count; ++i) {
    const World* w = worldsArray[static_cast<std::size_t>(i)].get();
    const int levels = w ? w->GetWorldLenght() : 0;
    for (int L = 0; L < levels; ++L) {
      if (w->worldLevels[static_cast<std::size_t>(L)] == 0) return {float(i), float(L)};
      // Reached when this level has stars, so the campaign's very last level is returned once
      // nothing before it is open.
      if (i == count - 1 && L == levels - 1) return {float(i), float(L)};
    }
  }
  return {0.f, 0.f};
}
