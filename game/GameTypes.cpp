#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/battle/Prefabs.h"
#include "game/battle/WayPointMap.h"
#include "game/enemies/enemyDummy.h"
#include "game/profile/World.h"
#include "game/profile/Worlds.h"

void registerGameTypes() {
  kl::TypeRegistry& r = kl::TypeRegistry::instance();
  r.asset<World>("World");
  r.asset<Worlds>("Worlds");
  r.asset<Prefabs>("Prefabs");
  r.component<WayPointMap>("WayPointMap");
  r.component<enemyDummy>("enemyDummy");
}
