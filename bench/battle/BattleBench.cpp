// bench_battle: one frame of a big battle on the first level, headless, with the real content
// and modules as keepline runs them. N enemies of every kind that cannot die walk the path
// (spread over its first half, so nobody reaches the end while frames are timed) and M turrets,
// the four kinds in turn, stand on both sides of it and fire at them. Prints, for 1,000 + 100
// and 10,000 + 200: the median over 5 rounds of the mean frame time; the cost of
// EnemyAI::update per enemy next to a plain loop moving as many points along the same path in
// the same run, and their ratio (the figure); next to it a second plain loop that walks
// and also turns its points as an enemy turns (toward where it goes, by frame time x rotateSpeed
// each frame, with the same math), and EnemyAI's ratio to that one: the cost of the scene
// engine over the same work, since the turn is most of a step; and the growth from the small battle to the large one
// (10x the enemies and 2x the turrets: linear is 10x to 11x). Then the large battle again with every turret on each
// targeting rule the player may choose instead of the default (such a rule weighs each entering enemy against the
// target, and ranks the whole list when the target goes).
//
// The machine may be shared: every figure is a median of rounds, and still noisy.

#include "engine/core/Ref.h"
#include "game/battle/GameManager.h"
#include "game/battle/Prefabs.h"
#include "game/battle/WayPointMap.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyStats.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretPrefabs.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr float kDt = 1.f / 120.f;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Path {
  std::vector<kl::Vec3> points;
  std::vector<float> along{0.f};  // distance to each way-point

  // The point at distance s along the path, and the leg it is on.
  kl::Vec3 at(float s, std::size_t& seg) const {
    seg = 0;
    while (seg + 2 < points.size() && along[seg + 1] < s) ++seg;
    const float f = (s - along[seg]) / (along[seg + 1] - along[seg]);
    return glm::mix(points[seg], points[seg + 1], f);
  }
};

// The reference: points moved along the same path as EnemyAI moves an enemy, in a plain array.
struct Walker {
  kl::Vec3 p;
  int next;
};
double plainLoopNs(const Path& path, std::vector<Walker> walkers, int passes) {
  const auto t0 = Clock::now();
  for (int pass = 0; pass < passes; ++pass)
    for (Walker& w : walkers) {
      const kl::Vec3 goal = path.points[static_cast<std::size_t>(w.next)];
      const kl::Vec3 target(goal.x, w.p.y, goal.z);
      w.p = kl::moveTowards(w.p, target, kDt);
      if (glm::distance(w.p, target) <= 0.2f && w.next + 1 < static_cast<int>(path.points.size())) ++w.next;
    }
  const auto t1 = Clock::now();
  float sum = 0;  // keeps the loop from being optimised away
  for (const Walker& w : walkers) sum += w.p.x;
  if (sum == 12345.678f) std::printf(" ");
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(passes) * double(walkers.size()));
}

// The second reference: points that walk and turn as EnemyAI's rule says, in a plain array.
struct Turner {
  kl::Vec3 p;
  kl::Quat q;
  int next;
  float speed, rotateSpeed;
};
double turnLoopNs(const Path& path, std::vector<Turner> turners, int passes) {
  const auto t0 = Clock::now();
  for (int pass = 0; pass < passes; ++pass)
    for (Turner& w : turners) {
      const kl::Vec3 goal = path.points[static_cast<std::size_t>(w.next)];
      const kl::Vec3 target(goal.x, w.p.y, goal.z);
      w.p = kl::moveTowards(w.p, target, w.speed * kDt);
      const kl::Vec3 look = target - w.p;
      const float len = glm::length(look);
      if (len <= 0.2f && w.next + 1 < static_cast<int>(path.points.size())) ++w.next;
      if (glm::dot(look, look) > 1e-12f) {
        const kl::Quat facing = len < 1e-6f ? kl::Quat(1, 0, 0, 0) : kl::lookRotationOfDirection(look / len);
        w.q = kl::slerp(w.q, facing, kDt * w.rotateSpeed);
      }
    }
  const auto t1 = Clock::now();
  float sum = 0;
  for (const Turner& w : turners) sum += w.p.x + w.q.w;
  if (sum == 12345.678f) std::printf(" ");
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(passes) * double(turners.size()));
}

struct Result {
  double msPerFrame;
  double aiNs;
  double plainNs;
  double turnNs;
  std::size_t pairs;  // enemies inside turret ranges at the end
};

Result battle(int enemies, int turrets, int framesPerRound,
              TurretAI::TargetPriority rule = TurretAI::TargetPriority::FirstEntered) {
  kl::test::TempDir dir;
  kl::test::HeadlessGame game(dir.str());
  if (!game.start(1)) {
    std::fprintf(stderr, "level 1 does not start:\n%s", game.problems.c_str());
    std::exit(1);
  }
  game.frame(kDt);
  if (auto* manager = game.scene().findFirst<GameManager>()) manager->timeBetweenSpawns = 1e9f;  // no troops
  Path path;
  for (const auto& p : game.scene().findFirst<WayPointMap>()->WayPoints)
    path.points.push_back(p->transform().position());
  for (std::size_t i = 1; i < path.points.size(); ++i)
    path.along.push_back(path.along.back() + glm::distance(path.points[i - 1], path.points[i]));

  auto& prefabs = game.asset<Prefabs>("assets/prefabs.json");
  std::vector<Walker> walkers;
  for (int i = 0; i < enemies; ++i) {
    std::size_t seg = 0;
    const kl::Vec3 at = path.at(0.5f * path.along.back() * static_cast<float>(i) / static_cast<float>(enemies), seg);
    kl::Template* t = prefabs.GetPrefab(i % 10 < 5 ? 0 : 1, static_cast<EnemyType>(i % 5));
    kl::GameObject& e = game.scene().instantiate(*t, at, kl::Quat(1, 0, 0, 0));
    e.getComponent<EnemyAI>()->nextWaypoint = static_cast<int>(seg);  // first runs: walks to seg + 1
    auto* stats = e.getComponent<EnemyStats>();
    stats->BaseHealth = stats->health = 1e30f;  // hits land, nobody dies
    walkers.push_back({at, static_cast<int>(seg) + 1});
  }
  // Turrets of the four kinds in turn, evenly along the whole path, alternately 2.5 m to its left
  // and right.
  auto& catalogue = game.asset<TurretPrefabs>("assets/turretPrefabs.json");
  for (int i = 0; i < turrets; ++i) {
    std::size_t seg = 0;
    const kl::Vec3 at = path.at(path.along.back() * (static_cast<float>(i) + 0.5f) / static_cast<float>(turrets), seg);
    const kl::Vec3 leg = glm::normalize(path.points[seg + 1] - path.points[seg]);
    const kl::Vec3 side = glm::normalize(glm::cross(kl::Vec3(0, 1, 0), leg)) * (i % 2 ? 2.5f : -2.5f);
    kl::Template* t = catalogue.GetPrefab(i % 4);
    if (!t || !t->root()) {
      std::fprintf(stderr, "no turret template %d\n", i % 4);
      std::exit(1);
    }
    game.scene().instantiate(*t, at + side, kl::Quat(1, 0, 0, 0));
  }
  for (TurretAI* t : game.scene().findAll<TurretAI>()) t->targetPriority = rule;
  for (int i = 0; i < 30; ++i) game.frame(kDt);  // everything started, every range filled

  // Called by plain pointers in the pass below, as the frame calls them; held by handle too, so
  // that an enemy that reached the keep (and is gone) stops the run before the pass calls it.
  std::vector<EnemyAI*> ais = game.scene().findAll<EnemyAI>();
  const std::vector<kl::Ref<EnemyAI>> held(ais.begin(), ais.end());
  const auto allWalking = [&](int framesRun) {
    for (const kl::Ref<EnemyAI>& ai : held)
      if (!ai) {
        std::fprintf(stderr, "enemies reached the keep after %d timed frames: take fewer frames per round\n",
                     framesRun);
        std::exit(1);
      }
  };
  // The turning reference starts where the enemies stand now, facing as they face.
  std::vector<Turner> turners;
  for (EnemyAI* ai : ais) {
    const int next = std::clamp(ai->nextWaypoint, 0, static_cast<int>(path.points.size()) - 1);
    turners.push_back({ai->transform().position(), ai->transform().rotation(), next, ai->speed, ai->rotateSpeed});
  }
  std::vector<double> frameMs, aiNs, plainNs, turnNs;
  for (int round = 0; round < kRounds; ++round) {
    const auto t0 = Clock::now();
    for (int i = 0; i < framesPerRound; ++i) game.frame(kDt);
    const auto t1 = Clock::now();
    frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() / framesPerRound);
    allWalking((round + 1) * framesPerRound);
    // EnemyAI::update alone, called on every enemy as the frame calls it (a few extra steps).
    constexpr int kPasses = 4;
    const auto a0 = Clock::now();
    for (int pass = 0; pass < kPasses; ++pass)
      for (EnemyAI* ai : ais) ai->update();
    const auto a1 = Clock::now();
    aiNs.push_back(std::chrono::duration<double, std::nano>(a1 - a0).count() / (kPasses * double(ais.size())));
    plainNs.push_back(plainLoopNs(path, walkers, kPasses));
    turnNs.push_back(turnLoopNs(path, turners, kPasses));
  }
  // Everyone must still be on the path: a lost level freezes the game and times nothing.
  const auto walking = game.scene().findAll<EnemyAI>().size();
  if (walking != static_cast<std::size_t>(enemies) || game.engine.time().timeScale != 1.f) {
    std::fprintf(stderr, "only %zu of %d enemies still walking\n", walking, enemies);
    std::exit(1);
  }
  return {median(frameMs), median(aiNs), median(plainNs), median(turnNs), game.physics.triggerOverlapCount()};
}

void print(const char* name, const Result& r) {
  std::printf(
      "%-26s frame %9.3f ms   EnemyAI::update %7.1f ns/enemy   plain loop %5.1f ns/point   ratio %5.1fx   "
      "walk+turn loop %5.1f ns/point   ratio %4.1fx   (%zu trigger pairs)\n",
      name, r.msPerFrame, r.aiNs, r.plainNs, r.aiNs / r.plainNs, r.turnNs, r.aiNs / r.turnNs, r.pairs);
}

}  // namespace

int main(int argc, char** argv) {
  // bench_battle [frames per round] [small | large | rule]: fewer frames for a quick look;
  // "small" or "large" runs only that battle (for a profile of its frame), a targeting rule's
  // name the big battle with every turret on that rule.
  int frames = 24;
  if (argc > 1) {
    const std::string_view arg = argv[1];
    const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), frames);
    if (error != std::errc{} || end != arg.data() + arg.size() || frames < 1 || frames > 10000) {
      std::fprintf(stderr, "bench_battle: frames per round must be a whole number from 1 to 10000, not \"%s\"\n",
                   argv[1]);
      return 2;
    }
  }
  if (argc > 2 && std::string_view(argv[2]) == "small") {
    print("1,000 enemies + 100 turrets", battle(1000, 100, frames * 4));
    return 0;
  }
  if (argc > 2 && std::string_view(argv[2]) == "large") {
    print("10,000 enemies + 200 turrets", battle(10000, 200, frames));
    return 0;
  }
  if (argc > 2) {
    for (int r = 0; r < TurretAI::kTargetPriorityCount; ++r)
      if (kTargetPriorityNames[r] == argv[2]) {
        const std::string name = "10k+200, " + std::string(kTargetPriorityNames[r]);
        print(name.c_str(), battle(10000, 200, frames, static_cast<TurretAI::TargetPriority>(r)));
        return 0;
      }
    std::fprintf(stderr, "bench_battle: no targeting rule %s\n", argv[2]);
    return 2;
  }
  const Result small = battle(1000, 100, frames * 4);
  print("1,000 enemies + 100 turrets", small);
  std::fflush(stdout);
  const Result large = battle(10000, 200, frames);
  print("10,000 enemies + 200 turrets", large);
  std::printf("growth from 1k+100 to 10k+200: %.1fx (linear: 10x to 11x)\n", large.msPerFrame / small.msPerFrame);
  for (int r = 1; r < TurretAI::kTargetPriorityCount; ++r) {
    std::fflush(stdout);
    const auto rule = static_cast<TurretAI::TargetPriority>(r);
    const std::string name = "10k+200, " + std::string(kTargetPriorityNames[r]);
    print(name.c_str(), battle(10000, 200, frames, rule));
  }
  return 0;
}
