/*
 * Checks that the built scenes fit together as a campaign and reports what does not fit as content
 * errors, without changing the scenes. The first scene supplies the menu and its world list; that
 * list is walked to see which scene index the menu gives for a level and whether the scene there
 * agrees. Scenes after the first that carry a GameStatsController then have their path, build
 * spots and troops checked one scene at a time. The small helpers at the top find objects by name
 * and format paths and numbers for the messages.
 */
#include "game/battle/CampaignCheck.h"

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/PathRoad.h"
#include "game/battle/Prefabs.h"
#include "game/battle/WayPointMap.h"
#include "game/menu/MMButtonCont.h"
#include "game/profile/Worlds.h"
#include "game/turrets/TurretBase.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Searches depth first: the object itself, then its children in order, each with its whole
// subtree. With duplicate names the first one met this way wins, and null means that no object in
// the subtree has the name.
const kl::GameObject* findNamed(const kl::GameObject& o, const std::string& name) {
  if (o.name() == name) return &o;
  for (std::size_t i = 0; i < o.transform().childCount(); ++i)
    if (const kl::GameObject* f = findNamed(*o.child(i), name)) return f;
  return nullptr;
}

const kl::GameObject* findNamed(const kl::Scene& scene, const std::string& name) {
  for (const kl::GameObject* root : scene.roots())
    if (const kl::GameObject* f = findNamed(*root, name)) return f;
  return nullptr;
}

// Walks up the parents and puts each name in front, so an object Keep under Level gives
// "/Level/Keep".
std::string pathOf(const kl::GameObject& o) {
  std::string p = o.name();
  for (const kl::GameObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
  return "/" + p;
}

// Two decimals keep the messages short: 3.14159 becomes "3.14". snprintf never writes past the 32
// characters and always ends the text.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

// Leaves out the height, so a way-point floating above the cave still counts as being at it.
float flatDistance(kl::Vec3 a, kl::Vec3 b) { return glm::distance(kl::Vec2(a.x, a.z), kl::Vec2(b.x, b.z)); }

// Stops early when the spawner, the map or a usable path is missing, since the later steps depend
// on them. Otherwise it goes on after an error, so one run can report several problems of a level.
void checkLevel(const std::string& file, const kl::Scene& scene, kl::ContentErrors& errors) {
  const WayPointMap* map = scene.findFirst<WayPointMap>(true);
  const EnemySpawner* spawner = scene.findFirst<EnemySpawner>(true);
  if (!map || !spawner) {
    errors.add(file, "", "a level needs the spawner with its EnemySpawner and WayPointMap");
    return;
  }
  const std::vector<kl::Vec3> path = PathRoad::pointsOf(map->gameObject());
  const std::string wps = pathOf(map->gameObject());
  // This also protects the front and back calls below, which need a path that is not empty.
  if (path.size() < 2) {
    errors.add(file, wps, "the path needs at least two way-points, found " + std::to_string(path.size()));
    return;
  }
  struct End {
    const char* name;
    kl::Vec3 point;
    const char* what;
  };
  // Both ends go through the same test. A missing Cave or Keep skips only its own distance test,
  // so the other end is still checked.
  for (const End& e :
       {End{"Cave", path.front(), "starts at its spawn"}, End{"Keep", path.back(), "ends at the keep"}}) {
    const kl::GameObject* o = findNamed(scene, e.name);
    if (!o) {
      errors.add(file, "", std::string("a level needs an object named \"") + e.name + "\"");
      continue;
    }
    const float d = flatDistance(o->transform().position(), e.point);
    // The limit itself is allowed: a way-point 3.00 away passes and one 3.01 away is reported.
    if (d > CampaignCheck::kEndReach)
      errors.add(file, wps,
                 std::string("the path ") + e.what + ": its " + (e.point == path.front() ? "first" : "last") +
                     " way-point is " + number(d) + " from " + pathOf(*o) + " (at most " +
                     number(CampaignCheck::kEndReach) + ")");
  }
  const PathRoad* road = scene.findFirst<PathRoad>(true);
  // A level without a PathRoad is measured with a road 2.4 wide, which is 1.2 on each side of the
  // path.
  const float halfRoad = (road ? road->width : 2.4f) / 2;
  for (const TurretBase* spot : scene.findAll<TurretBase>(true)) {
    // Stays 0 for a spot without a box collider, so then only its centre has to be clear of the
    // road.
    float half = 0;
    if (const auto* box = spot->gameObject().getComponent<kl::BoxCollider>()) {
      const kl::Vec3 size = box->size * spot->transform().lossyScale();
      // Takes the longer horizontal side, whichever way the spot is turned. A box of 2 by 1 by 3
      // at scale 1 gives 1.5; with a road 2.4 wide the centre must then be at least 1.2 + 1.5 =
      // 2.7 from the path.
      half = std::max(size.x, size.z) / 2;
    }
    const float d = PathRoad::distanceToPath(path, spot->transform().position());
    if (d < halfRoad + half)
      errors.add(file, pathOf(spot->gameObject()),
                 "the build spot overlaps the road: its centre is " + number(d) + " from the path, it needs " +
                     number(halfRoad + half));
  }
  Prefabs* prefabs = spawner->prefabs.get();
  for (std::size_t t = 0; t < spawner->troops.size(); ++t)
    for (std::size_t u = 0; u < spawner->troops[t].units.size(); ++u) {
      const EnemySpawner::Unit& unit = spawner->troops[t].units[u];
      // Without a Prefabs asset every unit is reported. The troop and unit numbers in the error
      // path count from zero, like the lists themselves.
      if (!prefabs || !prefabs->HasPrefab(unit.worldID, unit.enemyType))
        errors.add(file, pathOf(spawner->gameObject()) + "/troops/" + std::to_string(t) + "/units/" + std::to_string(u),
                   "no enemy template for world " + std::to_string(unit.worldID) + " and kind " +
                       std::string(kEnemyTypeNames[static_cast<int>(unit.enemyType)]));
    }
}

}  // namespace

void CampaignCheck::checkBuildList(const std::vector<kl::ContentDatabase::BuiltScene>& scenes,
                                   kl::ContentErrors& errors) {
  // The menu is read from scenes[0] and reached[0] is set below, so an empty list has to leave
  // here.
  if (scenes.empty()) return;
  const MMButtonCont* menu = scenes[0].scene->findFirst<MMButtonCont>(true);
  // Without a menu or a world list the campaign comparison is skipped, but the level scenes are
  // still checked at the end.
  Worlds* worlds = menu ? menu->world.get() : nullptr;
  std::vector<bool> reached(scenes.size(), false);
  reached[0] = true;
  if (worlds)
    for (int w = 0; w < worlds->GetWorldCount(); ++w)
      for (int l = 0; l < worlds->GetWorldLenght(w); ++l) {
        const int index = menu->GetSceneBuildIndex(w, l);
        const std::string level = "world " + std::to_string(w) + " level " + std::to_string(l);
        // Index 0 is the menu's own scene, so a level must lie from 1 to the number of scenes
        // minus one. With four scenes, 1 to 3 are accepted.
        if (index < 1 || index >= static_cast<int>(scenes.size())) {
          errors.add("project.json", "/scenes",
                     level + " of " + worlds->path() + " is scene " + std::to_string(index) +
                         ", which the build list does not hold (" + std::to_string(scenes.size()) + " scenes)");
          continue;
        }
        // Marked before the scene's identity is compared, so a scene holding the wrong level is
        // reported for that and not also as unreachable.
        reached[static_cast<std::size_t>(index)] = true;
        const auto& [file, scene] = scenes[static_cast<std::size_t>(index)];
        const GameStatsController* stats = scene->findFirst<GameStatsController>(true);
        if (!stats)
          errors.add(file, "", "the menu loads this scene for " + level + ", but it is not a level");
        else if (stats->WorldID != w || stats->LevelID != l)
          errors.add(file, pathOf(stats->gameObject()),
                     "the menu loads this scene for " + level + ", but it says it is world " +
                         std::to_string(stats->WorldID) + " level " + std::to_string(stats->LevelID));
      }
  for (std::size_t i = 1; i < scenes.size(); ++i) {
    // A content tree without the menu's world list (a test fixture) has no campaign to reach.
    if (worlds && !reached[i]) errors.add(scenes[i].path, "", "no level of the menu's world list leads to this scene");
    // This does not depend on reached, so a level the menu cannot load still has its path, spots
    // and troops checked.
    if (scenes[i].scene->findFirst<GameStatsController>(true)) checkLevel(scenes[i].path, *scenes[i].scene, errors);
  }
}
