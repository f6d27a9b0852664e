// Cost of one frame of the first level with 100 and with 1,000 enemies walking its path: the
// real content and modules as keepline runs headless (game code, animators, health-bar
// canvases, colliders, audio), enemies made from the real templates of every kind, spread along
// the path and walking it. Prints the mean frame time of each and the growth ratio.

#include "game/battle/Prefabs.h"
#include "game/battle/WayPointMap.h"
#include "game/enemies/EnemyAI.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr float kDt = 1.f / 60.f;

double msPerFrame(int enemies, int frames) {
  kl::test::TempDir dir;
  kl::test::HeadlessGame game(dir.str());
  if (!game.start(1)) {
    std::fprintf(stderr, "level 1 does not start:\n%s", game.problems.c_str());
    std::exit(1);
  }
  game.frame(kDt);
  std::vector<kl::Vec3> path;
  for (const auto& p : game.scene().findFirst<WayPointMap>()->WayPoints) path.push_back(p->transform().position());
  std::vector<float> along{0.f};  // distance to each way-point
  for (std::size_t i = 1; i < path.size(); ++i) along.push_back(along.back() + glm::distance(path[i - 1], path[i]));

  auto& prefabs = game.asset<Prefabs>("assets/prefabs.json");
  for (int i = 0; i < enemies; ++i) {
    // Over the first half of the path, so nobody reaches its end while frames are timed.
    const float s = 0.5f * along.back() * static_cast<float>(i) / static_cast<float>(enemies);
    std::size_t seg = 0;
    while (seg + 2 < path.size() && along[seg + 1] < s) ++seg;
    const float f = (s - along[seg]) / (along[seg + 1] - along[seg]);
    const kl::Vec3 at = glm::mix(path[seg], path[seg + 1], f);
    kl::Template* t = prefabs.GetPrefab(i % 10 < 5 ? 0 : 1, static_cast<EnemyType>(i % 5));
    kl::GameObject& e = game.scene().instantiate(*t, at, kl::Quat(1, 0, 0, 0));
    e.getComponent<EnemyAI>()->nextWaypoint = static_cast<int>(seg);  // first runs: walks to seg + 1
  }
  for (int i = 0; i < 30; ++i) game.frame(kDt);  // everything started and settled
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) game.frame(kDt);
  const auto t1 = std::chrono::steady_clock::now();
  // Everyone must still be on the path: a lost level freezes the game and times nothing.
  const auto walking = game.scene().findAll<EnemyAI>().size();
  if (walking != static_cast<std::size_t>(enemies) || game.engine.time().timeScale != 1.f) {
    std::fprintf(stderr, "only %zu of %d enemies still walking\n", walking, enemies);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

}  // namespace

int main() {
  const double small = msPerFrame(100, 300);
  const double large = msPerFrame(1000, 300);
  std::printf("level 1 frame,   100 walking enemies: %8.3f ms\n", small);
  std::printf("level 1 frame, 1,000 walking enemies: %8.3f ms\n", large);
  std::printf("growth for 10x the enemies: %.2fx\n", large / small);
  return 0;
}
