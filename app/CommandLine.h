#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kl::app {

/// The parsed command line of keepline (see docs/architecture.md for the contract).
struct Options {
  int scene = 0;
  bool headless = false;
  float dt = 1.f / 60.f;
  std::optional<long long> frames;
  std::optional<double> seconds;
  std::string script;
  std::string dataDir;
  std::optional<unsigned long long> seed;
  std::string log;
  std::string screenshot;
  int windowWidth = 1280, windowHeight = 720;
  bool windowGiven = false;
  std::string content = "content";
  bool contentGiven = false;  ///< --content was on the command line (else it is looked for)
  bool checkContent = false;
  bool balance = false;  // the balance simulator's tables instead of a run
  int budget = 24;       // plays the balance search may spend on one level
  std::string plan;      // where the balance search writes its best play of one level as a script
  /// Print the state hash every N frames (0: never).
  long long hashEvery = 0;
  /// A battle journal to play back instead of a live run.
  std::string replay;
  /// Resume the data directory's unfinished battle at once, as the menu's offer does.
  bool resume = false;
  bool help = false;
};

/// Parses argv; on a bad argument returns nullopt with a message naming it.
std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

}  // namespace kl::app
