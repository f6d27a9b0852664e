/*
 * Checks how star counts are stored and found, first on a single World and then through a Worlds
 * list that forwards by world and level index. A stored count stays within 0 to 3 and never drops,
 * and the last-level search answers with a zero-based pair of world and level.
 */
#include "engine/core/Log.h"
#include "game/profile/Worlds.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Owns the World assets a Worlds list refers to.
struct Campaign {
  // worldsArray is filled with pointers into this vector. Holding each World by unique_ptr keeps
  // its address fixed while the vector grows.
  std::vector<std::unique_ptr<World>> owned;
  Worlds worlds;
  explicit Campaign(std::vector<std::vector<int>> stars) {
    for (auto& s : stars) {
      owned.push_back(std::make_unique<World>());
      owned.back()->worldLevels = s;
      worlds.worldsArray.push_back(owned.back().get());
    }
  }
};

TEST(LevelProgress, SetLevelStarClampsAndOnlyRises) {
  struct Case {
    // A recorded 5 is cut to 3 and a -2 counts as 0, while a 1 after a stored 2 changes nothing.
    int stored, recorded, expected;
  } cases[] = {{0, 5, 3}, {0, -2, 0}, {2, 1, 2}, {1, 3, 3}, {3, 0, 3}, {0, 2, 2}};
  for (const Case& c : cases) {
    World w;
    w.worldLevels = {c.stored};
    w.SetLevelStar(0, c.recorded);
    EXPECT_EQ(w.GetLevelStar(0), c.expected) << c.stored << " then " << c.recorded;
  }
}

TEST(LevelProgress, GetLastLevelFindsTheFirstLevelWithoutStars) {
  struct Case {
    std::vector<std::vector<int>> stars;
    kl::Vec2 expected;
  } cases[] = {
      {{{0, 0}, {0}}, {0, 0}},
      {{{3, 0, 2}, {0}}, {0, 1}},  // stops at the first level without stars
      {{{3, 3}, {1, 0, 0}}, {1, 1}},
      {{{1, 2}, {3, 1, 1}}, {1, 2}},  // everything won: the last level of the last world
      {{}, {0, 0}},
      {{{1, 1}, {}}, {0, 0}},  // the last world has no levels
  };
  for (const Case& c : cases) {
    Campaign camp(c.stars);
    EXPECT_EQ(camp.worlds.GetLastLevel(), c.expected);
  }
}

TEST(LevelProgress, ForwardsToWorldsAndRefusesUnknownIds) {
  Campaign camp({{0, 0, 0}, {0, 0}});
  camp.worlds.SetLevelStar(1, 1, 2);
  EXPECT_EQ(camp.worlds.GetLevelStar(1, 1), 2);
  EXPECT_EQ(camp.worlds.GetWorldLenght(0), 3);
  EXPECT_EQ(camp.worlds.GetWorldCount(), 2);
  // Three refused calls follow, for world 5, level 9 and level -1, and each must report exactly
  // one line.
  kl::DiagnosticCapture diags;
  EXPECT_EQ(camp.worlds.GetLevelStar(5, 0), 0);
  EXPECT_EQ(camp.worlds.GetLevelStar(0, 9), 0);
  camp.worlds.SetLevelStar(0, -1, 3);
  EXPECT_EQ(diags.lines().size(), 3u);
  EXPECT_EQ(camp.owned[0]->worldLevels, (std::vector<int>{0, 0, 0}));
}

}  // namespace
