/*
 * Ties the game's classes to text names in the engine's type registry and hands three build-list
 * checks to the content database. The work happens when registerGameTypes is called, not through
 * static initialisers in the class files, so the call has to come before anything that looks one
 * of these types up by name. The registry and the check list are shared state that outlives the
 * call. The checks go in on the first call only, while the type registrations are issued again on
 * each call.
 */
#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/battle/CampaignCheck.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/PathRoad.h"
#include "game/battle/Prefabs.h"
#include "game/battle/WayPointMap.h"
#include "game/common/Palette.h"
#include "game/common/PaletteColor.h"
#include "game/controls/ArrowCs.h"
#include "game/controls/BuildMenuPlacement.h"
#include "game/controls/CameraFacing.h"
#include "game/controls/CameraShake.h"
#include "game/controls/CanvasMaster.h"
#include "game/controls/FpsDisplay.h"
#include "game/controls/HeroPowerButtonCont.h"
#include "game/controls/HeroPowers.h"
#include "game/controls/HudReadout.h"
#include "game/controls/NukeCs.h"
#include "game/controls/PriceTag.h"
#include "game/controls/buttonCont.h"
#include "game/controls/cameraCont.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyBuffEffectLib.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/HealthBar.h"
#include "game/enemies/HitFlash.h"
#include "game/enemies/enemyDummy.h"
#include "game/localization/HelpCs.h"
#include "game/localization/LanguageContainer.h"
#include "game/localization/TranslationCheck.h"
#include "game/menu/CardCs.h"
#include "game/menu/LevelMapBuilder.h"
#include "game/menu/MMButtonCont.h"
#include "game/menu/ResumePanel.h"
#include "game/menu/TurretStore.h"
#include "game/profile/PaletteSwitch.h"
#include "game/profile/PersistableSO.h"
#include "game/profile/SFXTable.h"
#include "game/profile/SaveLoad.h"
#include "game/profile/World.h"
#include "game/profile/Worlds.h"
#include "game/profile/levelHandler.h"
#include "game/profile/settingsCs.h"
#include "game/turrets/BombCs.h"
#include "game/turrets/BuildPreview.h"
#include "game/turrets/BulletCs.h"
#include "game/turrets/DestroyEffect.h"
#include "game/turrets/GroundShadow.h"
#include "game/turrets/LevelParts.h"
#include "game/turrets/TracerStreak.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "game/turrets/TurretBought.h"
#include "game/turrets/TurretPrefabs.h"
#include "game/turrets/TurretSelection.h"

#include "engine/content/ContentDatabase.h"

void registerGameTypes() {
  kl::TypeRegistry& r = kl::TypeRegistry::instance();
  // This flag lives as long as the process, so a second call skips the three checks but still
  // walks through the registrations below. It is a plain bool without a lock, so calls must not
  // overlap on different threads.
  static bool checksAdded = false;
  if (!checksAdded) {
    checksAdded = true;
    // The checks are passed as plain function pointers, so no object has to exist for them.
    // CampaignCheck's function, for one, is static and gets the built scenes and the error list as
    // arguments.
    kl::ContentDatabase::addBuildListCheck(&PersistableSO::checkBuildList);
    kl::ContentDatabase::addBuildListCheck(&translationCheck::checkBuildList);
    kl::ContentDatabase::addBuildListCheck(&CampaignCheck::checkBuildList);
  }
  // The template argument picks the C++ type and the string is the name it is registered under.
  // Nothing ties the two together, so renaming a class leaves its registered name as it was until
  // the string is edited too. Data assets go through asset and scene components through component;
  // a new type needs a line of the matching kind here.
  r.asset<World>("World");
  r.asset<Worlds>("Worlds");
  r.asset<Prefabs>("Prefabs");
  r.component<WayPointMap>("WayPointMap");
  r.component<PathRoad>("PathRoad");
  // Upper and lower case are part of the registered name. Several of these names, such as
  // enemyDummy, settingsCs, cameraCont and levelHandler, start with a small letter just as their
  // classes do.
  r.component<enemyDummy>("enemyDummy");
  r.asset<SFXTable>("SFXTable");
  r.asset<EnemyBuffEffectLib>("EnemyBuffEffectLib");
  r.component<SaveLoad>("SaveLoad");
  r.component<PersistableSO>("PersistableSO");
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
  r.component<cameraCont>("cameraCont");
  r.component<CameraFacing>("CameraFacing");
  r.component<FpsDisplay>("FpsDisplay");
  r.component<buttonCont>("buttonCont");
  r.component<CanvasMaster>("CanvasMaster");
  r.component<TurretSelection>("TurretSelection");
  r.component<BuildPreview>("BuildPreview");
  r.component<HeroPowerButtonCont>("HeroPowerButtonCont");
  r.component<PriceTag>("PriceTag");
  r.component<CameraShake>("CameraShake");
  r.component<GroundShadow>("GroundShadow");
  r.component<TracerStreak>("TracerStreak");
  r.component<HitFlash>("HitFlash");
  r.component<LevelParts>("LevelParts");
  r.component<HudReadout>("HudReadout");
  r.component<BuildMenuPlacement>("BuildMenuPlacement");
  r.asset<HeroPowers>("HeroPowers");
  r.component<ArrowCs>("ArrowCs");
  r.component<NukeCs>("NukeCs");
  r.component<TurretStore>("TurretStore");
  r.component<CardCs>("CardCs");
  r.component<levelHandler>("levelHandler");
  r.component<MMButtonCont>("MMButtonCont");
  r.component<LevelMapBuilder>("LevelMapBuilder");
  r.component<ResumePanel>("ResumePanel");
  r.component<LanguageContainer>("LanguageContainer");
  r.component<HelpCs>("HelpCs");
  r.asset<Palette>("Palette");
  r.component<PaletteColor>("PaletteColor");
  r.component<PaletteSwitch>("PaletteSwitch");
}
