#include "app/Balance.h"

#include "app/GameRuntime.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/MemoryClipboard.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/PathRoad.h"
#include "game/battle/WayPointMap.h"
#include "game/controls/buttonCont.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "game/turrets/TurretPrefabs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <tuple>

// Design note: the balance simulator.
// A play is the real level on the real runtime, headless, on a fixed frame time; a scripted
// player acts between frames through the operations a tap ends in (the HUD's CreateTurret on a
// selected spot, the spot's CurrentTurretLevelUp), never below them, so a play costs exactly
// what a player's would. Every play gets a fresh runtime and data directory: the profile pays
// gems for new stars only, and a play must not inherit the last one's stars.
//
// The search looks for the best plan (an ordered list of builds and level-ups) within a budget
// of plays. It starts from plans a thoughtful player would try (for each turret kind, the spots
// that see the most road first, built then levelled up, and a plan that suits each spot's kind
// to the level's enemies), then spends the rest of the budget on small changes to the best plan
// so far (swap two steps, change a kind, move a level-up earlier, try another spot), keeping a
// change that plays better. Plans are compared by win, stars, health left, how long a lost play held out, then coins
// spent.

namespace kl::app {

namespace fs = std::filesystem;

namespace {

// What the scripted players need to know of a level, read once from a first play's scene.
struct LevelFacts {
  int world = 0, level = 0;
  int spots = 0;
  struct Kind {
    int price = 0;
    std::vector<float> range;
  };
  std::vector<Kind> turrets;
  std::vector<std::vector<float>> cover;  // [spot][turret]: metres of road in range at level 0
};

struct Play {
  std::string dataDir;
  std::unique_ptr<DataDirectory> data;
  MemoryClipboard clipboard;
  SilentAudioBackend silence;
  std::unique_ptr<GameRuntime> runtime;
  ~Play() {
    runtime.reset();
    data.reset();
    std::error_code ec;
    if (!dataDir.empty()) fs::remove_all(dataDir, ec);
  }
};

bool openPlay(const BalanceOptions& o, int scene, Play& p, std::string& error) {
  static std::mt19937_64 names{std::random_device{}()};
  p.dataDir = (fs::temp_directory_path() / ("keepline-balance-" + std::to_string(names()))).string();
  p.data = DataDirectory::open(p.dataDir, error);
  if (!p.data) return false;
  p.runtime = std::make_unique<GameRuntime>(*p.data, p.clipboard, p.silence, o.content);
  p.runtime->engine.random().setSeed(o.seed);
  std::string problems;
  if (!p.runtime->loadProject(problems)) {
    error = problems;
    return false;
  }
  if (scene < 1 || scene >= p.runtime->engine.sceneCount()) {
    error = "scene " + std::to_string(scene) + " is not a level of the build list";
    return false;
  }
  if (!p.runtime->engine.loadSceneNow(scene)) {
    error = "scene " + std::to_string(scene) + " has content errors";
    return false;
  }
  if (!p.runtime->engine.scene().findFirst<GameStatsController>() ||
      !p.runtime->engine.scene().findFirst<buttonCont>()) {
    error = "scene " + std::to_string(scene) + " is not a level (no level controller)";
    return false;
  }
  return true;
}

void frame(Play& p, float dt) {
  p.runtime->engine.input().beginFrame();
  p.runtime->engine.frame(dt);
}

LevelFacts readFacts(Scene& scene) {
  LevelFacts f;
  auto* stats = scene.findFirst<GameStatsController>();
  f.world = stats->WorldID;
  f.level = stats->LevelID;
  const std::vector<TurretBase*> spots = scene.findAll<TurretBase>(true);
  f.spots = static_cast<int>(spots.size());
  auto* hud = scene.findFirst<buttonCont>();
  if (TurretPrefabs* cat = hud->turretPrefabs.get())
    for (int id = 0; id < static_cast<int>(cat->turretPrefabs.size()); ++id) {
      Template* t = cat->GetPrefab(id);
      TurretAI* ai = t && t->root() ? t->root()->getComponentInChildren<TurretAI>(true) : nullptr;
      f.turrets.push_back(ai ? LevelFacts::Kind{ai->price, ai->attackRange} : LevelFacts::Kind{1 << 30, {0}});
    }
  std::vector<Vec3> path;
  if (auto* map = scene.findFirst<WayPointMap>()) path = PathRoad::pointsOf(map->gameObject());
  for (TurretBase* s : spots) {
    std::vector<float> row;
    for (const LevelFacts::Kind& k : f.turrets) {
      float metres = 0;
      const float r = k.range.empty() ? 0 : k.range[0];
      for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const float len = glm::distance(path[i], path[i + 1]);
        const int n = std::max(1, static_cast<int>(len / 0.25f));
        for (int j = 0; j < n; ++j) {
          const Vec3 q = glm::mix(path[i], path[i + 1], (static_cast<float>(j) + 0.5f) / static_cast<float>(n));
          const Vec3 c = s->transform().position();
          if (glm::distance(Vec2(q.x, q.z), Vec2(c.x, c.z)) <= r) metres += len / static_cast<float>(n);
        }
      }
      row.push_back(metres);
    }
    f.cover.push_back(row);
  }
  return f;
}

// Takes the plan's next steps that the coins cover; skipped steps cost nothing.
struct Player {
  const BalancePlan& plan;
  std::size_t next = 0;
  int spent = 0;
  std::vector<BalanceRow::Step>* steps = nullptr;
  bool greedy = false;  // instead of a plan: the cheapest turret on the first free spot

  void record(const TurretBase* base, int button, Scene& scene) {
    if (!steps) return;
    std::string path = base->gameObject().name();
    for (const GameObject* a = base->gameObject().parent(); a; a = a->parent()) path = a->name() + "/" + path;
    steps->push_back({path, button, static_cast<float>(scene.engine().time().time)});
  }

  void act(Scene& scene) {
    auto* stats = scene.findFirst<GameStatsController>();
    auto* hud = scene.findFirst<buttonCont>();
    const std::vector<TurretBase*> spots = scene.findAll<TurretBase>(true);
    TurretPrefabs* cat = hud->turretPrefabs.get();
    auto priceOf = [&](int id) {
      Template* t = cat ? cat->GetPrefab(id) : nullptr;
      TurretAI* ai = t && t->root() ? t->root()->getComponentInChildren<TurretAI>(true) : nullptr;
      return ai ? ai->price : -1;
    };
    auto build = [&](int spot, int id) {
      TurretBase* base = spots[static_cast<std::size_t>(spot)];
      hud->tr = base->gameObject();
      hud->pos = base->transform().position();
      const int before = stats->currentCoin;
      hud->CreateTurret(id);
      spent += before - stats->currentCoin;
      record(base, id, scene);
    };
    if (greedy) {
      int cheapest = -1;
      for (int id = 0; cat && id < static_cast<int>(cat->turretPrefabs.size()); ++id)
        if (priceOf(id) >= 0 && (cheapest < 0 || priceOf(id) < priceOf(cheapest))) cheapest = id;
      if (cheapest < 0 || stats->currentCoin < priceOf(cheapest)) return;
      for (int s = 0; s < static_cast<int>(spots.size()); ++s)
        if (!spots[static_cast<std::size_t>(s)]->CurrentTurret) {
          build(s, cheapest);
          return;
        }
      return;
    }
    while (next < plan.size()) {
      const BalanceAction& a = plan[next];
      if (a.spot < 0 || a.spot >= static_cast<int>(spots.size())) {
        ++next;
        continue;
      }
      TurretBase* base = spots[static_cast<std::size_t>(a.spot)];
      if (a.kind == BalanceAction::Kind::Build) {
        const int price = priceOf(a.turret);
        if (base->CurrentTurret || price < 0) {
          ++next;
          continue;
        }
        if (stats->currentCoin < price) return;
        build(a.spot, a.turret);
      } else {
        TurretAI* t = base->CurrentTurret.get();
        if (!t || t->turretLevel >= 2) {
          ++next;
          continue;
        }
        const int cost = static_cast<int>(TurretBase::LevelUpCost(t->price));
        if (stats->currentCoin < cost) return;
        const int before = stats->currentCoin;
        base->CurrentTurretLevelUp();
        spent += before - stats->currentCoin;
        record(base, -1, scene);
      }
      ++next;
    }
  }
};

bool play(const BalanceOptions& o, int scene, const BalancePlan& plan, bool greedy, BalanceResult& out,
          LevelFacts* facts, std::string& error, std::vector<BalanceRow::Step>* steps = nullptr) {
  Play p;
  if (!openPlay(o, scene, p, error)) return false;
  Engine& engine = p.runtime->engine;
  frame(p, o.dt);  // everything has started
  Scene& s = engine.scene();
  if (facts) *facts = readFacts(s);
  auto* stats = s.findFirst<GameStatsController>();
  Player player{plan};
  player.greedy = greedy;
  player.steps = steps;
  out = {};
  const double t0 = engine.time().time;
  for (;;) {
    player.act(s);
    frame(p, o.dt);
    if (engine.activeSceneIndex() != scene) break;  // the level left on its own: not expected
    if (stats->isGameOver) {
      out.won = true;
      break;
    }
    if (stats->currentHealth <= 0) break;
    if (engine.time().time - t0 > o.maxSeconds) {
      out.timedOut = true;
      break;
    }
  }
  out.seconds = static_cast<float>(engine.time().time - t0);
  out.health = stats->currentHealth;
  out.stars = out.won ? stats->CalculateStar() : 0;
  out.coinsSpent = player.spent;
  out.gemsWon = p.runtime->preferences.getInt("diamond", 0);
  return true;
}

// A lost play that held out longer is the better start for the next change.
auto score(const BalanceResult& r) {
  return std::make_tuple(r.won, r.stars, r.health, r.won ? 0.f : r.seconds, -r.coinsSpent);
}

// Each spot's best kind against this level's enemies is not known to the search; it tries
// every kind everywhere and the kinds mixed by where they see the most road.
std::vector<BalancePlan> startingPlans(const LevelFacts& f) {
  std::vector<BalancePlan> plans;
  const int kinds = static_cast<int>(f.turrets.size());
  auto spotsBy = [&](auto value) {
    std::vector<int> order(static_cast<std::size_t>(f.spots));
    for (int i = 0; i < f.spots; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return value(a) > value(b); });
    return order;
  };
  auto plan = [&](const std::vector<int>& order, auto kindOf, int firstBuilds) {
    BalancePlan p;
    // A few turrets first, then level-ups of those and more turrets in turn.
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
      p.push_back(
          {BalanceAction::Kind::Build, order[static_cast<std::size_t>(i)], kindOf(order[static_cast<std::size_t>(i)])});
      if (i + 1 >= firstBuilds) {
        const int up = order[static_cast<std::size_t>(i + 1 - firstBuilds)];
        p.push_back({BalanceAction::Kind::LevelUp, up, 0});
        p.push_back({BalanceAction::Kind::LevelUp, up, 0});
      }
    }
    for (int s : order) {
      p.push_back({BalanceAction::Kind::LevelUp, s, 0});
      p.push_back({BalanceAction::Kind::LevelUp, s, 0});
    }
    return p;
  };
  for (int first : {3, 5})
    for (int k = 0; k < kinds; ++k) {
      auto order = spotsBy([&](int s) { return f.cover[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)]; });
      plans.push_back(plan(
          order, [k](int) { return k; }, first));
    }
  // Mixed: lasers (for shields and monsters) and mortars on the spots that see most road,
  // the cheaper guns between them.
  for (int first : {3, 5}) {
    auto order = spotsBy([&](int s) { return f.cover[static_cast<std::size_t>(s)][0]; });
    std::vector<int> kindAt(static_cast<std::size_t>(f.spots), 0);
    const int cycle[] = {2, 1, 3, 0};
    for (std::size_t i = 0; i < order.size(); ++i)
      kindAt[static_cast<std::size_t>(order[i])] = std::min(kinds - 1, cycle[i % 4]);
    plans.push_back(plan(
        order, [&](int s) { return kindAt[static_cast<std::size_t>(s)]; }, first));
  }
  return plans;
}

BalancePlan mutate(const BalancePlan& p, const LevelFacts& f, Random& rnd) {
  BalancePlan q = p;
  if (q.empty()) return q;
  const int n = static_cast<int>(q.size());
  const int i = rnd.range(0, n);
  switch (rnd.range(0, 4)) {
    case 0:  // swap a step with the next
      if (i + 1 < n) std::swap(q[static_cast<std::size_t>(i)], q[static_cast<std::size_t>(i + 1)]);
      break;
    case 1:  // another kind for a build
      for (int j = i; j < n; ++j)
        if (q[static_cast<std::size_t>(j)].kind == BalanceAction::Kind::Build) {
          q[static_cast<std::size_t>(j)].turret = rnd.range(0, static_cast<int>(f.turrets.size()));
          break;
        }
      break;
    case 2: {  // a level-up earlier
      for (int j = i; j < n; ++j)
        if (q[static_cast<std::size_t>(j)].kind == BalanceAction::Kind::LevelUp) {
          const BalanceAction a = q[static_cast<std::size_t>(j)];
          q.erase(q.begin() + j);
          q.insert(q.begin() + std::max(0, j - rnd.range(1, 5)), a);
          break;
        }
      break;
    }
    default: {  // another spot for a build (and its level-ups)
      const int from = q[static_cast<std::size_t>(i)].spot, to = rnd.range(0, std::max(1, f.spots));
      for (BalanceAction& a : q)
        if (a.spot == from)
          a.spot = to;
        else if (a.spot == to)
          a.spot = from;
      break;
    }
  }
  return q;
}

}  // namespace

bool playLevel(const BalanceOptions& o, int scene, const BalancePlan& plan, BalanceResult& out, std::string& error) {
  return play(o, scene, plan, false, out, nullptr, error);
}

bool balanceLevel(const BalanceOptions& o, int scene, BalanceTable& table, std::string& error) {
  table = {};
  table.scene = scene;
  std::vector<BalanceRow>& rows = table.rows;
  LevelFacts facts;
  BalanceRow none{"none", {}, {}};
  if (!play(o, scene, {}, false, none.result, &facts, error)) return false;
  rows.push_back(none);
  table.world = facts.world;
  table.level = facts.level;
  BalanceRow greedy{"greedy", {}, {}};
  if (!play(o, scene, {}, true, greedy.result, nullptr, error)) return false;
  rows.push_back(greedy);

  BalanceRow best{"search", {}, {}};
  bool have = false;
  int plays = 0;
  auto tryPlan = [&](const BalancePlan& p) {
    BalanceResult r;
    if (!play(o, scene, p, false, r, nullptr, error)) return false;
    ++plays;
    if (!have || score(r) > score(best.result)) {
      best.result = r;
      best.plan = p;
      have = true;
      table.searchPlays = plays;
    }
    return true;
  };
  for (const BalancePlan& p : startingPlans(facts)) {
    if (plays >= o.budget) break;
    if (!tryPlan(p)) return false;
  }
  Random rnd;
  rnd.setSeed(o.seed);
  while (plays < o.budget && have && !(best.result.won && best.result.stars == 3 && best.result.health >= 100)) {
    if (!tryPlan(mutate(best.plan, facts, rnd))) return false;
  }
  // Once more to note its steps.
  if (have && !play(o, scene, best.plan, false, best.result, nullptr, error, &best.steps)) return false;
  rows.push_back(best);
  return true;
}

std::string playScript(const std::vector<BalanceRow::Step>& steps) {
  std::string out = "[\n";
  float t = 0.5f;
  char line[256];
  for (const BalanceRow::Step& s : steps) {
    t = std::max(t + 0.2f, s.at + 1.f);
    std::snprintf(line, sizeof line, "  {\"at\": %.2f, \"tap\": \"%s\"},\n", static_cast<double>(t), s.spot.c_str());
    out += line;
    if (s.button >= 0)
      std::snprintf(line, sizeof line, "  {\"at\": %.2f, \"click\": \"HUD/BuildMenu/Panel/Buttons/%d\"},\n",
                    static_cast<double>(t + 0.1f), s.button);
    else
      std::snprintf(line, sizeof line, "  {\"at\": %.2f, \"click\": \"%s/Menu/Actions/LevelUp\"},\n",
                    static_cast<double>(t + 0.1f), s.spot.c_str());
    out += line;
  }
  if (out.size() > 2) out.erase(out.size() - 2, 1);  // the last comma
  return out + "]\n";
}

int runBalance(const BalanceOptions& o, const std::vector<int>& scenes, const std::string& planFile) {
  std::vector<int> list = scenes;
  if (list.empty()) {
    Play p;
    std::string error;
    if (!openPlay(o, 1, p, error)) {
      std::fprintf(stderr, "keepline: %s\n", error.c_str());
      return 1;
    }
    for (int i = 1; i < p.runtime->engine.sceneCount(); ++i) list.push_back(i);
  }
  for (int scene : list) {
    BalanceTable table;
    std::string error;
    if (!balanceLevel(o, scene, table, error)) {
      std::fprintf(stderr, "keepline: scene %d: %s\n", scene, error.c_str());
      return 1;
    }
    const std::vector<BalanceRow>& rows = table.rows;
    std::printf("scene %d: WorldID %d, LevelID %d (search best after %d of %d plays)\n", scene, table.world,
                table.level, table.searchPlays, o.budget);
    std::printf("  %-8s %-6s %5s %7s %12s %9s %8s\n", "strategy", "result", "stars", "health", "coins spent",
                "gems won", "seconds");
    for (const BalanceRow& r : rows)
      std::printf("  %-8s %-6s %5d %7.1f %12d %9d %8.1f\n", r.strategy.c_str(),
                  r.result.won ? "won" : (r.result.timedOut ? "timeout" : "lost"), r.result.stars, r.result.health,
                  r.result.coinsSpent, r.result.gemsWon, r.result.seconds);
    std::fflush(stdout);
    if (!planFile.empty()) {
      std::FILE* f = std::fopen(planFile.c_str(), "wb");
      const std::string text = playScript(rows.back().steps);
      if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        std::fprintf(stderr, "keepline: cannot write %s\n", planFile.c_str());
        if (f) std::fclose(f);
        return 1;
      }
      std::fclose(f);
    }
  }
  return 0;
}

}  // namespace kl::app
