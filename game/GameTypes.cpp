#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/Prefabs.h"
#include "game/battle/WayPointMap.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyBuffEffectLib.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/HealthBar.h"
#include "game/enemies/enemyDummy.h"
#include "game/profile/SFXTable.h"
#include "game/profile/SaveLoad.h"
#include "game/profile/World.h"
#include "game/profile/Worlds.h"
#include "game/profile/settingsCs.h"
#include "game/turrets/BombCs.h"
#include "game/turrets/BulletCs.h"
#include "game/turrets/DestroyEffect.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "game/turrets/TurretBought.h"
#include "game/turrets/TurretPrefabs.h"

void registerGameTypes() {
  kl::TypeRegistry& r = kl::TypeRegistry::instance();
  r.asset<World>("World");
  r.asset<Worlds>("Worlds");
  r.asset<Prefabs>("Prefabs");
  r.component<WayPointMap>("WayPointMap");
  r.component<enemyDummy>("enemyDummy");
  r.asset<SFXTable>("SFXTable");
  r.asset<EnemyBuffEffectLib>("EnemyBuffEffectLib");
  r.component<SaveLoad>("SaveLoad");
  r.component<settingsCs>("settingsCs");
  r.component<GameManager>("GameManager");
  r.component<GameStatsController>("GameStatsController");
  r.component<EnemySpawner>("EnemySpawner");
  r.component<EnemyStats>("EnemyStats");
  r.component<EnemyAI>("EnemyAI");
  r.component<HealthBar>("HealthBar");
  r.asset<TurretPrefabs>("TurretPrefabs");
  r.asset<TurretBought>("TurretBought");
  r.component<TurretAI>("TurretAI");
  r.component<TurretBase>("TurretBase");
  r.component<BulletCs>("BulletCs");
  r.component<BombCs>("BombCs");
  r.component<DestroyEffect>("DestroyEffect");
}
