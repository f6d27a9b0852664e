/*
 * Checks how an enemyDummy moves along its way points. Walk builds an engine with one walker and a
 * row of points on the x axis. The first test asks for one target after another without running
 * frames, so it sees the turning order alone; the second runs frames and measures the walk itself.
 */
#include "engine/core/Engine.h"
#include "game/enemies/enemyDummy.h"

#include <gtest/gtest.h>

namespace {

struct Walk {
  kl::Engine engine;
  enemyDummy* walker = nullptr;
  explicit Walk(int points) {
    kl::Scene& s = engine.scene();
    kl::GameObject& w = s.createObject("walker");
    walker = &w.addComponent<enemyDummy>();
    for (int i = 0; i < points; ++i) {
      std::string name = "p";
      name += std::to_string(i);  // (a "p" + to_string temporary trips a GCC 12 false warning)
      kl::GameObject& p = s.createObject(name);
      // The points stand 2 units apart, p0 at x = 0 and p1 at x = 2, so the walk in the speed test
      // ends well before p1.
      p.transform().setPosition(kl::Vec3(float(i) * 2.f, 0, 0));
      walker->WayPointMap.emplace_back(p);
    }
  }
  std::vector<int> targets(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      walker->SetNextPoint();
      out.push_back(walker->currentPointIndex);
    }
    return out;
  }
};

TEST(Walker, TurnsBackAtTheFarEndAndTakesPointZeroTwice) {
  struct Case {
    int points;
    std::vector<int> sequence;
  } cases[] = {
      {2, {0, 1, 0, 0, 1, 0, 0}},
      {3, {0, 1, 2, 1, 0, 0, 1}},
      {4, {0, 1, 2, 3, 2, 1, 0, 0, 1, 2, 3, 2}},
  };
  for (const Case& c : cases) {
    Walk w(c.points);
    EXPECT_EQ(w.targets(static_cast<int>(c.sequence.size())), c.sequence) << c.points << " points";
  }
}

TEST(Walker, WalksAtItsSpeedAndStandsStillAtTimeScaleZero) {
  Walk w(2);
  w.walker->speed = 1.f;
  w.engine.frame(0.1f);  // first frame only picks point 0 (already there)
  for (int i = 0; i < 5; ++i) w.engine.frame(0.1f);
  const float x = w.walker->transform().position().x;
  // Of the five frames one goes to point 0 and four walk: 4 * 0.1 s * speed 1 = 0.4.
  EXPECT_NEAR(x, 0.4f, 1e-4f);  // one frame reaching point 0 again, then toward point 1
  w.engine.time().timeScale = 0;
  for (int i = 0; i < 5; ++i) w.engine.frame(0.1f);
  EXPECT_EQ(w.walker->transform().position().x, x);
  EXPECT_EQ(w.walker->transform().rotation(), kl::Quat(1, 0, 0, 0));
}

}  // namespace
