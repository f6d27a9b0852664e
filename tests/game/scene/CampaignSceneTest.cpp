// The shipped campaign: ten levels in two worlds, each its own, built on the shared base scenes,
// and the content check of the campaign refusing what would break it. The balance simulator
// on two levels.

#include "app/Balance.h"
#include "engine/render/MeshRenderer.h"
#include "game/battle/CampaignCheck.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/PathRoad.h"
#include "game/battle/Prefabs.h"
#include "game/battle/WayPointMap.h"
#include "game/enemies/EnemyStats.h"
#include "game/profile/SaveLoad.h"
#include "game/profile/Worlds.h"
#include "game/turrets/TurretBase.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Built {
  std::vector<std::unique_ptr<kl::Scene>> scenes;
  std::vector<kl::ContentDatabase::BuiltScene> list;
};

Built buildAll(kl::test::HeadlessGame& game) {
  Built b;
  kl::ContentErrors errors;
  for (std::size_t i = 0; i < game.content.project().scenes.size(); ++i) {
    b.scenes.push_back(game.content.buildScene(game.content.project().scenes[i], static_cast<int>(i), errors));
    if (!b.scenes.back()) throw std::runtime_error(errors.text());
    b.list.push_back({game.content.project().scenes[i], b.scenes.back().get()});
  }
  return b;
}

// Whether two legs of the path cross (not merely meet at a shared way-point).
bool crossesItself(const std::vector<kl::Vec3>& p) {
  auto side = [](kl::Vec2 a, kl::Vec2 b, kl::Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    for (std::size_t j = i + 2; j + 1 < p.size(); ++j) {
      const kl::Vec2 a(p[i].x, p[i].z), b(p[i + 1].x, p[i + 1].z), c(p[j].x, p[j].z), d(p[j + 1].x, p[j + 1].z);
      if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) return true;
    }
  return false;
}

// The troop list's weight: every enemy's level-scaled health.
float troopHealth(kl::Scene& scene) {
  auto* spawner = scene.findFirst<EnemySpawner>(true);
  float total = 0;
  for (const auto& t : spawner->troops)
    for (const auto& u : t.units) {
      kl::Template* tmpl = spawner->prefabs->GetPrefab(u.worldID, u.enemyType);
      const float base = tmpl->root()->getComponent<EnemyStats>()->BaseHealth;
      total += static_cast<float>(u.count) * (base + base * 0.5f * static_cast<float>(u.enemyLevel));
    }
  return total;
}

TEST(Campaign, TenLevelsInTwoWorldsEachWithItsOwnPathSpotsTroopsAndLook) {
  kl::test::TempDir dir;
  kl::test::HeadlessGame game(dir.str());
  ASSERT_TRUE(game.start(0)) << game.problems;
  kl::ContentErrors errors;
  game.content.checkAll(errors);
  EXPECT_TRUE(errors.empty()) << errors.text();
  Built b = buildAll(game);
  ASSERT_EQ(b.list.size(), 11u);
  auto& worlds = game.asset<Worlds>("assets/worlds.json");
  ASSERT_EQ(worlds.GetWorldCount(), 2);

  std::set<std::vector<float>> paths;
  float lastWeight = 0;
  for (int scene = 1; scene <= 10; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    kl::Scene& s = *b.list[static_cast<std::size_t>(scene)].scene;
    const int world = (scene - 1) / 5, level = (scene - 1) % 5;
    auto* stats = s.findFirst<GameStatsController>(true);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->WorldID, world);
    EXPECT_EQ(stats->LevelID, level);
    const std::vector<kl::Vec3> path = PathRoad::pointsOf(s.findFirst<WayPointMap>(true)->gameObject());
    std::vector<float> key;
    for (const kl::Vec3& p : path) key.insert(key.end(), {p.x, p.z});
    EXPECT_TRUE(paths.insert(key).second) << "a path of its own";
    EXPECT_GE(s.findAll<TurretBase>(true).size(), 8u);
    // The last two levels of each world cross their own road.
    if (level >= 3) {
      EXPECT_TRUE(crossesItself(path));
    }
    // Harder along the campaign: the troops carry more health than the level before (a new
    // world starts lower, its enemies are tougher).
    const float weight = troopHealth(s);
    if (level > 0) {
      EXPECT_GT(weight, lastWeight);
    }
    lastWeight = weight;
    // Each world its look: its ground, its music and its enemies.
    const auto* ground = s.find("Ground/Grass")->getComponent<kl::MeshRenderer>();
    EXPECT_EQ(ground->material->path(), world == 0 ? "materials/grass.json" : "materials/sand.json");
    EXPECT_EQ(s.findFirst<SaveLoad>(true)->mainMusic->path(),
              world == 0 ? "templates/sounds/musicWorld0.json" : "templates/sounds/musicWorld1.json");
    for (const auto& t : s.findFirst<EnemySpawner>(true)->troops)
      for (const auto& u : t.units) EXPECT_EQ(u.worldID, world);
  }
}

TEST(Campaign, TheContentCheckRefusesWhatWouldBreakTheCampaign) {
  kl::test::TempDir dir;
  kl::test::HeadlessGame game(dir.str());
  ASSERT_TRUE(game.start(0)) << game.problems;
  struct Case {
    const char* what;
    void (*spoil)(Built&);
    const char* message;
  };
  const Case cases[] = {
      {"a path that starts away from the cave",
       [](Built& b) { b.list[3].scene->find("Spawner/WP0")->transform().setPosition(kl::Vec3(0, 0, 0)); },
       "the path starts at its spawn"},
      {"a path that ends away from the keep",
       [](Built& b) {
         kl::GameObject* map = b.list[7].scene->find("Spawner");
         map->child(map->transform().childCount() - 1)->transform().setPosition(kl::Vec3(0, 0, 0));
       },
       "the path ends at the keep"},
      {"a build spot on the road",
       [](Built& b) {
         kl::Scene& s = *b.list[2].scene;
         s.find("BuildSpots/BuildSpot0")->transform().setPosition(s.find("Spawner/WP3")->transform().position());
       },
       "overlaps the road"},
      {"a troop of a world without templates",
       [](Built& b) { b.list[10].scene->findFirst<EnemySpawner>(true)->troops[2].units[0].worldID = 7; },
       "no enemy template for world 7"},
      {"a level that says it is another",
       [](Built& b) { b.list[6].scene->findFirst<GameStatsController>(true)->LevelID = 3; },
       "it says it is world 1 level 3"},
      {"a level missing from the build list", [](Built& b) { b.list.pop_back(); },
       "world 1 level 4 of assets/worlds.json is scene 10, which the build list does not hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Built b = buildAll(game);
    kl::ContentErrors clean;
    CampaignCheck::checkBuildList(b.list, clean);
    ASSERT_TRUE(clean.empty()) << clean.text();
    c.spoil(b);
    kl::ContentErrors found;
    CampaignCheck::checkBuildList(b.list, found);
    EXPECT_NE(found.text().find(c.message), std::string::npos) << found.text();
  }
  // A scene the menu's world list never leads to.
  Built b = buildAll(game);
  b.list.push_back(b.list[4]);
  kl::ContentErrors found;
  CampaignCheck::checkBuildList(b.list, found);
  EXPECT_NE(found.text().find("no level of the menu's world list leads to this scene"), std::string::npos)
      << found.text();
}

// The simulator on the first level of each world: a player who builds nothing loses, the best
// plan found wins with three stars, the table's numbers agree with each other.
TEST(Campaign, TheBalanceSimulatorPlaysTheFirstLevelOfEachWorld) {
  kl::app::BalanceOptions o;
  o.content = KL_SOURCE_DIR "/content";
  o.budget = 2;
  for (int scene : {1, 6}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    kl::app::BalanceTable table;
    std::string error;
    ASSERT_TRUE(kl::app::balanceLevel(o, scene, table, error)) << error;
    EXPECT_EQ(table.world, (scene - 1) / 5);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].strategy, "none");
    EXPECT_FALSE(table.rows[0].result.won);
    EXPECT_EQ(table.rows[0].result.health, 0.f);
    EXPECT_EQ(table.rows[0].result.coinsSpent, 0);
    EXPECT_EQ(table.rows[0].result.gemsWon, 0);
    const kl::app::BalanceResult& best = table.rows[2].result;
    EXPECT_TRUE(best.won);
    EXPECT_EQ(best.stars, 3);
    EXPECT_EQ(best.gemsWon, 30);  // ten gems for each new star
    EXPECT_GT(best.coinsSpent, 0);
    // Replaying the best plan ends the same way: plays are deterministic.
    kl::app::BalanceResult again;
    ASSERT_TRUE(kl::app::playLevel(o, scene, table.rows[2].plan, again, error)) << error;
    EXPECT_EQ(again.health, best.health);
    EXPECT_EQ(again.seconds, best.seconds);
  }
  kl::app::BalanceTable table;
  std::string error;
  EXPECT_FALSE(kl::app::balanceLevel(o, 0, table, error));
  EXPECT_NE(error.find("not a level"), std::string::npos) << error;
}

}  // namespace
