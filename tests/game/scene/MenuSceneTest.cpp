// The menu scene's decorative enemies: copies of the level templates that walk back and forth
// with the menu walker and cannot die.

#include "game/common/BonusDamages.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/enemyDummy.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

TEST(MenuScene, DecorativeEnemiesWalkBackAndForthAndNeverDie) {
  kl::test::TempDir dir;
  kl::test::HeadlessGame game(dir.str());
  ASSERT_TRUE(game.start(0)) << game.problems;
  game.frame(0.05f);
  const auto walkers = game.scene().findAll<enemyDummy>();
  ASSERT_GE(walkers.size(), 3u);
  struct Track {
    float minX = 1e9f, maxX = -1e9f, lastX = 0, lastStep = 0;
    int turns = 0;
  };
  std::map<enemyDummy*, Track> tracks;
  for (enemyDummy* w : walkers) {
    ASSERT_GE(w->WayPointMap.size(), 2u);
    EXPECT_FALSE(w->gameObject().getComponent<EnemyAI>()->isActiveAndEnabled());  // the menu walker moves them
    tracks[w].lastX = w->transform().position().x;
  }
  // Long enough for the slowest walker to go to one end, to the other and back.
  for (int i = 0; i < 45 * 20; ++i) {
    game.frame(0.05f);
    for (enemyDummy* w : walkers) {
      Track& t = tracks[w];
      const float x = w->transform().position().x, step = x - t.lastX;
      if (step * t.lastStep < 0) ++t.turns;
      if (step != 0) t.lastStep = step;
      t.lastX = x;
      t.minX = std::min(t.minX, x);
      t.maxX = std::max(t.maxX, x);
    }
  }
  for (enemyDummy* w : walkers) {
    const Track& t = tracks[w];
    float lo = 1e9f, hi = -1e9f;
    for (const auto& p : w->WayPointMap) {
      lo = std::min(lo, p->transform().position().x);
      hi = std::max(hi, p->transform().position().x);
    }
    EXPECT_NEAR(t.minX, lo, 0.1f) << w->gameObject().name();
    EXPECT_NEAR(t.maxX, hi, 0.1f) << w->gameObject().name();
    EXPECT_GE(t.turns, 2) << w->gameObject().name() << " did not walk back and forth";
  }
  // A lethal hit brings an enemy back at its base health.
  EnemyStats& stats = *walkers[0]->gameObject().getComponent<EnemyStats>();
  stats.TakeDamage(1e6f, noBonusDamages());
  EXPECT_EQ(stats.health, stats.BaseHealth);
  game.frame(0.05f);
  EXPECT_FALSE(stats.gameObject().removing());
}

}  // namespace
