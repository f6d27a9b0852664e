/*
 * Collects the object's children as the path, clearing first so a repeated call cannot double the
 * list.
 */
#include "game/battle/WayPointMap.h"

void WayPointMap::created() {
  WayPoints.clear();
  for (std::size_t i = 0; i < transform().childCount(); ++i) WayPoints.emplace_back(gameObject().child(i));
}

kl::GameObject* WayPointMap::GetSpawnPoint() const { return WayPoints.empty() ? nullptr : WayPoints[0].get(); }
