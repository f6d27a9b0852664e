// Soak: battles at the fastest game speed (time scale 3), level after level, each restarted
// when it ends (lost: the time scale drops to 0) or after kBattleSeconds of game time, for the
// given wall-clock time (default 3,600 s). Prints the resident set size after the first
// battle has started and at the end, with the battles and frames played: a leak or a growing
// list shows as an end figure well above the start. Meant to be run under the sanitizer build.
//
//   bench_soak [SECONDS]

#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr float kBattleSeconds = 600.f;

double rssMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const double wallSeconds = argc > 1 ? std::atof(argv[1]) : 3600.0;
  kl::test::TempDir dir;
  kl::test::HeadlessGame game(dir.str());
  if (!game.runtime.loadProject(game.problems)) {
    std::fprintf(stderr, "%s", game.problems.c_str());
    return 1;
  }
  const int levels = game.content.sceneCount() - 1;
  const auto t0 = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  long long battles = 0, frames = 0, lost = 0;
  double startRss = 0, tenthRss = 0;
  while (elapsed() < wallSeconds) {
    const int level = 1 + static_cast<int>(battles % levels);
    if (!game.engine.loadSceneNow(level)) {
      std::fprintf(stderr, "level %d does not start\n", level);
      return 1;
    }
    ++battles;
    game.frame(kDt);
    game.engine.time().timeScale = 3.f;
    for (float t = 0; t < kBattleSeconds && elapsed() < wallSeconds; t += 3 * kDt) {
      game.frame(kDt);
      ++frames;
      if (game.engine.time().timeScale == 0.f) {
        ++lost;
        break;
      }
    }
    if (battles == 1) startRss = rssMb();
    if (battles == 10) tenthRss = rssMb();  // the sanitizer's quarantine of freed memory is full by now
    if (battles % 10 == 0)
      std::printf("%8.0f s  battle %lld  rss %.1f MB\n", elapsed(), battles, rssMb()), std::fflush(stdout);
  }
  std::printf("soak: %.0f s, %lld battles (%lld lost), %lld frames\n", elapsed(), battles, lost, frames);
  std::printf("rss after the first battle: %.1f MB, after the tenth: %.1f MB, at the end: %.1f MB\n", startRss,
              tenthRss, rssMb());
  return 0;
}
