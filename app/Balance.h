#pragma once

// The balance simulator: plays levels headless, as fast as the machine allows, with scripted
// players, and reports how each fared. A developer's tool for tuning troops and statistics
// (`keepline --balance`); the scene tests use it too.

#include <string>
#include <vector>

namespace kl::app {

/// One player action: build turret `turret` on build spot `spot`, or level up the turret there.
struct BalanceAction {
  enum class Kind { Build, LevelUp } kind = Kind::Build;
  int spot = 0;
  int turret = 0;
  bool operator==(const BalanceAction&) const = default;
};

/// A scripted player: its actions, each taken as soon as the coins cover it, in order (one
/// that cannot be taken, a build on an occupied spot or a level-up of nothing, is skipped).
using BalancePlan = std::vector<BalanceAction>;

/// How one play of a level ended.
struct BalanceResult {
  bool won = false;
  int stars = 0;
  float health = 0;       // left at the end
  int coinsSpent = 0;     // on turrets and level-ups
  int gemsWon = 0;        // paid by the profile for new stars (a fresh profile every play)
  float seconds = 0;      // game time to the end
  bool timedOut = false;  // neither won nor lost within the time limit
};

struct BalanceOptions {
  std::string content = "content";
  float dt = 1.f / 30.f;    // the fixed frame time of a play
  float maxSeconds = 1800;  // a play that has not ended by then counts as lost
  int budget = 24;          // plays the search may spend on one level
  unsigned long long seed = 7;
};

/// One row of a level's table.
struct BalanceRow {
  std::string strategy;
  BalanceResult result;
  BalancePlan plan;
  /// What the player did, in order: the spot's scene path, the build button (-1 for a level-up)
  /// and the game time.
  struct Step {
    std::string spot;
    int button = -1;
    float at = 0;
  };
  std::vector<Step> steps;
};

/// The steps of a play as a keepline script of taps and clicks, each a second after the
/// simulator took it (coins only grow while a player waits), so the same battle can be played
/// through the real input path.
std::string playScript(const std::vector<BalanceRow::Step>& steps);

/// A level's table: which level it is and how each player fared.
struct BalanceTable {
  int scene = 0, world = 0, level = 0;  // world and level ids, from 0
  std::vector<BalanceRow> rows;
  int searchPlays = 0;  // plays the search took to find its best
};

/// Plays build scene `scene` with `plan`; false with `error` when the level cannot be played.
bool playLevel(const BalanceOptions& o, int scene, const BalancePlan& plan, BalanceResult& out, std::string& error);

/// The three players of the table on one level: "none" builds nothing, "greedy" builds the
/// cheapest turret on the first free spot whenever it can and never levels up, "search" is the
/// best plan found within the budget (see Balance.cpp).
bool balanceLevel(const BalanceOptions& o, int scene, BalanceTable& table, std::string& error);

/// `keepline --balance`: the table of every level in `scenes` (every level scene when empty),
/// printed on stdout; the exit code.
/// With `planFile`, the search's best play of the single level is written there as a script.
int runBalance(const BalanceOptions& o, const std::vector<int>& scenes, const std::string& planFile = "");

}  // namespace kl::app
