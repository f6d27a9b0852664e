// Progress in the real content lasts: a level won in one run is still won in the next, and every
// scene of the build list reads and writes the same files.

#include "engine/core/Log.h"
#include "game/battle/GameStatsController.h"
#include "game/common/BonusDamages.h"
#include "game/enemies/EnemyStats.h"
#include "game/profile/PersistableSO.h"
#include "game/profile/Worlds.h"
#include "game/turrets/TurretBought.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Two tests cover the real content's saved progress. The first plays a level to its win in one
// game, goes to the menu, quits, and opens a second game on the same directory to read stars, gems
// and ownership back. The second builds every scene of the project, spoils the persisters one way
// at a time, and expects checkBuildList to report each difference.
constexpr float kDt = 0.05f;

TEST(PersistScene, ALevelWonInOneRunIsStillWonInTheNext) {
  kl::test::TempDir dir;
  {
    // The inner block ends this game before the next one opens the same directory, so the second
    // run can only know what was written to disk.
    kl::test::HeadlessGame game(dir.str());
    ASSERT_TRUE(game.start(1)) << game.problems;
    kl::LogCapture log;
    ASSERT_TRUE(game.runUntil(
        [&] {
          // Enemies keep arriving, so they are looked up afresh on each call; one whose gstatsCont
          // is still unset is left for a later call.
          for (EnemyStats* e : game.scene().findAll<EnemyStats>())
            if (e->gstatsCont && e->health > 0) e->TakeDamage(1e6f, noBonusDamages());
          return log.contains("you win");
        },
        kDt, 600));
    // Files are named by persister name and list position: Progress_0 is world0.json, Progress_2
    // the ownership asset.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Progress_0.pso"));  // nothing saved yet
    game.engine.loadScene(0);
    game.frame(kDt);
    // The level's persister saved on the way out, one line per list position.
    for (const char* i : {"0", "1", "2"}) EXPECT_TRUE(log.contains(i)) << i;
    TurretBought& owned = game.asset<TurretBought>("assets/turretBought.json");
    // Bought directly on the asset, not through the store, so no gems are paid and the 30 won are
    // still expected below.
    owned.BuyTurret(TurretKey(2, 1));
  }  // quit: the menu's persister saves the skin
  kl::test::HeadlessGame next(dir.str());
  ASSERT_TRUE(next.start(0)) << next.problems;
  auto& worlds = next.asset<Worlds>("assets/worlds.json");
  EXPECT_EQ(worlds.GetLevelStar(0, 0), 3);
  // Winning level (0, 0) moves the last level on to (0, 1).
  EXPECT_EQ(worlds.GetLastLevel(), kl::Vec2(0, 1));
  EXPECT_EQ(next.preferences.getInt("diamond", 0), 30);
  TurretBought& owned = next.asset<TurretBought>("assets/turretBought.json");
  EXPECT_TRUE(owned.CheckTurret(TurretKey(2, 1)));
  // Buying also selects: skin 1 is now the look of kind 2.
  EXPECT_EQ(owned.GetSelectedID(2), 1);
}

TEST(PersistScene, TheContentCheckRefusesAScenesPersisterThatDiffers) {
  kl::test::TempDir dir;
  kl::test::HeadlessGame game(dir.str());
  ASSERT_TRUE(game.start(0)) << game.problems;
  kl::ContentErrors errors;
  game.content.checkAll(errors);
  // The shipped content must pass first, or the errors expected below would prove nothing.
  EXPECT_TRUE(errors.empty()) << errors.text();

  std::vector<std::unique_ptr<kl::Scene>> built;
  // Holds bare pointers into the scenes that `built` owns, so `built` has to outlive it.
  std::vector<kl::ContentDatabase::BuiltScene> list;
  for (std::size_t i = 0; i < game.content.project().scenes.size(); ++i) {
    built.push_back(game.content.buildScene(game.content.project().scenes[i], static_cast<int>(i), errors));
    ASSERT_TRUE(built.back()) << errors.text();
    list.push_back({game.content.project().scenes[i], built.back().get()});
  }
  // Scenes 1 and 2 are spoiled below by index.
  ASSERT_GE(list.size(), 3u);
  auto persisterOf = [&](std::size_t i) { return list[i].scene->findFirst<PersistableSO>(true); };
  ASSERT_TRUE(persisterOf(0));
  EXPECT_EQ(persisterOf(0)->persisterName, "Progress");
  // The list: both worlds and the ownership asset.
  std::vector<std::string> paths;
  for (const auto& r : persisterOf(0)->objectsToPersist) paths.push_back(r.get() ? r->path() : "null");
  EXPECT_EQ(paths, (std::vector<std::string>{"assets/world0.json", "assets/world1.json", "assets/turretBought.json"}));

  const struct {
    const char* what;
    void (*spoil)(PersistableSO&);
  } cases[] = {
      {"another name", [](PersistableSO& p) { p.persisterName = "Other"; }},
      {"two positions swapped", [](PersistableSO& p) { std::swap(p.objectsToPersist[0], p.objectsToPersist[1]); }},
      {"the ownership asset left out", [](PersistableSO& p) { p.objectsToPersist.pop_back(); }},
  };
  for (const auto& c : cases) {
    PersistableSO& p = *persisterOf(2);
    // Copied before spoiling, so that each case starts from an intact persister; a case that
    // changes another field must have it restored below too.
    const PersistableSO kept = p;
    c.spoil(p);
    kl::ContentErrors found;
    PersistableSO::checkBuildList(list, found);
    ASSERT_GE(found.size(), 1u) << c.what;
    EXPECT_NE(found.text().find(list[2].path), std::string::npos) << found.text();
    p.persisterName = kept.persisterName;
    p.objectsToPersist = kept.objectsToPersist;
  }
  // Left out of every scene alike: the level scenes use both worlds and the catalogue.
  for (auto& [path, scene] : list) scene->findFirst<PersistableSO>(true)->objectsToPersist.pop_back();
  {
    // The scenes still agree with each other here, so comparing them finds nothing; only what the
    // levels use shows the gap.
    kl::ContentErrors found;
    PersistableSO::checkBuildList(list, found);
    EXPECT_NE(found.text().find("does not keep assets/turretBought.json"), std::string::npos) << found.text();
  }
  // A scene without one.
  list[1].scene->removeNow(persisterOf(1)->gameObject());
  // The lists are still one entry short, so the text is searched for this message rather than the
  // errors counted.
  kl::ContentErrors found;
  PersistableSO::checkBuildList(list, found);
  EXPECT_NE(found.text().find("exactly one PersistableSO"), std::string::npos) << found.text();
}

}  // namespace
