// The pair bookkeeping that tests a pair again only when its members moved farther than its
// slack, against testing every pair every pass, on points along a line (a pair overlaps when its
// two points are nearer than the sum of their reaches). The movers cover what the readings'
// rounding and the watch lists must survive: odometers in the hundreds of kilometres (where a
// float steps by centimetres), creeping along a boundary, jumps (unbounded moves), members that
// never move and hold many pairs, pairs that end and begin again, also within one pass.

#include "engine/physics/SlackPairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using kl::ContactBook;
using kl::Quat;
using kl::SlackPairs;
using kl::Vec3;

struct Point {
  double x = 0.0, reach = 1.0;
  std::uint32_t serial = 0;
};

// `margin`: what the test keeps back from a pair's slack. A thin one leaves a pair due only when
// its members truly near touching (late readings show), a wide one gives many pairs no slack at
// all (due at any move of either member: a still member's many pairs show). `count` points: a
// crowded line gives every member a block of watches several lines long.
void sweep(double margin, std::size_t count) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // 0..5 stand still (long reaches, many pairs each; 5 steps now and then); the others move in their own ways.
  std::vector<Point> points(count);
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i].serial = std::uint32_t(i + 1);
    points[i].x = 40.0 * unit(rng);
    points[i].reach = i < 6 ? 6.0 : 0.5 + unit(rng);
  }
  const auto overlaps = [&](int a, int b) {
    return std::abs(points[std::size_t(a)].x - points[std::size_t(b)].x) <
           points[std::size_t(a)].reach + points[std::size_t(b)].reach;
  };
  const auto test = [&](int a, int b) {
    const double gap = std::abs(std::abs(points[std::size_t(a)].x - points[std::size_t(b)].x) -
                                (points[std::size_t(a)].reach + points[std::size_t(b)].reach));
    return SlackPairs::Verdict{overlaps(a, b), std::max(0.0, gap - margin)};
  };

  SlackPairs slack;
  std::map<std::pair<int, int>, std::uint32_t> live;  // the pairs the "broadphase" holds
  std::set<std::pair<int, int>> reported;
  const auto pairOf = [&](int a, int b) {
    return ContactBook::Pair{points[std::size_t(a)].serial, points[std::size_t(b)].serial, a, b};
  };
  const auto near = [&](int a, int b) {
    return std::abs(points[std::size_t(a)].x - points[std::size_t(b)].x) <
           points[std::size_t(a)].reach + points[std::size_t(b)].reach + 2.0;
  };
  int changes = 0;
  for (int pass = 0; pass < 3000; ++pass) {
    for (int i = 6; i < int(points.size()); ++i) {
      Point& p = points[std::size_t(i)];
      const double was = p.x;
      const int kind = i % 6;
      if (kind == 0 && pass % 97 == 0) {
        p.x = 40.0 * unit(rng);  // a jump: told as an unbounded move
        slack.moved(i, std::numeric_limits<double>::infinity());
        continue;
      }
      if (kind == 1 && pass < 1000) {
        // Far travel: a long way out and back each pass (told as one move of that length), so
        // its odometer reaches hundreds of kilometres; then it creeps on from there.
        p.x += 0.05 * (unit(rng) - 0.5);
        if (p.x < -5.0 || p.x > 45.0) p.x = was;
        slack.moved(i, 800.0 + std::abs(p.x - was));
        continue;
      } else if (kind == 1 || kind == 2) {
        p.x += (kind == 1 ? 0.02 : 1e-4) * (unit(rng) - 0.5);  // creeps
      } else {
        p.x += (0.02 + 0.3 * kind) * (unit(rng) - 0.5);
      }
      if (p.x < -5.0 || p.x > 45.0) p.x = was;
      if (p.x != was) slack.moved(i, std::abs(p.x - was));
    }
    // A still one steps now and then: each of its many pairs is due at once.
    if (pass % 50 == 25) {
      const double step = pass / 50 % 2 == 0 ? 0.7 : -0.7;
      points[5].x += step;
      slack.moved(5, std::abs(step));
    }
    // The broadphase: pairs come near and drift apart; a few end and begin again in one pass.
    for (int a = 0; a < int(points.size()); ++a)
      for (int b = a + 1; b < int(points.size()); ++b) {
        if (a < 6 && b < 6) continue;  // still ones never pair with each other
        const auto key = std::make_pair(a, b);
        auto it = live.find(key);
        if (near(a, b) && it == live.end()) {
          live.emplace(key, slack.begin(pairOf(a, b)));
        } else if (!near(a, b) && it != live.end()) {
          slack.end(it->second);
          live.erase(it);
        } else if (it != live.end() && (a + b + pass) % 211 == 0) {
          slack.end(it->second);
          it->second = slack.begin(pairOf(a, b));
        }
      }
    slack.settle(test);
    // A pair ended and begun again in one pass keeps its answer: it is told nothing, never a
    // leave and an enter in the same flush.
    std::set<std::pair<int, int>> told;
    slack.flush([&](const ContactBook::Pair& p, bool entered) {
      const auto key = std::make_pair(int(p.slotA), int(p.slotB));
      EXPECT_TRUE(told.insert(key).second) << "pass " << pass;
      if (entered) {
        EXPECT_TRUE(reported.insert(key).second) << "pass " << pass;
      } else {
        EXPECT_EQ(reported.erase(key), 1u) << "pass " << pass;
      }
      ++changes;
    });
    std::set<std::pair<int, int>> truth;
    for (const auto& [key, id] : live)
      if (overlaps(key.first, key.second)) truth.insert(key);
    ASSERT_EQ(reported, truth) << "pass " << pass;
    ASSERT_EQ(slack.overlapping(), truth.size());
  }
  EXPECT_GT(changes, 300);  // boundaries were crossed, not only stood near
}

TEST(SlackPairs, AnswersMatchTestingEveryPairEveryPass) {
  for (const std::size_t count : {24, 80})
    for (const double margin : {1e-9, 0.01}) {
      SCOPED_TRACE(testing::Message() << count << " points, margin " << margin);
      sweep(margin, count);
      if (HasFatalFailure()) return;
    }
}

}  // namespace

TEST(SlackPairs, APairTestedFromItsOtherMembersWalkStaysDue) {
  // Walkers 0 and 1 share a pair that has no slack, and 2 is walked between them: the pair's
  // test in 0's walk sets 1's watch to "at its next move", which 1's own walk must keep even
  // though its other pair (with 4) is not due for a long way.
  std::vector<double> x = {0.0, 0.9, 50.0, 50.5, -100.0};
  const auto test = [&](int a, int b) {
    const bool far = (a == 1 && b == 4) || (a == 4 && b == 1);
    return SlackPairs::Verdict{std::abs(x[std::size_t(a)] - x[std::size_t(b)]) < 1.0, far ? 100.0 : 0.0};
  };
  SlackPairs slack;
  std::vector<std::pair<ContactBook::Pair, bool>> told;
  const auto flush = [&] {
    told.clear();
    slack.flush([&](const ContactBook::Pair& p, bool entered) { told.emplace_back(p, entered); });
  };
  slack.begin({1, 2, 0, 1});
  slack.begin({3, 4, 2, 3});
  slack.begin({2, 5, 1, 4});
  slack.settle(test);
  flush();
  ASSERT_EQ(told.size(), 2u);  // 0-1 and 2-3 overlap

  x[0] += 0.1;
  slack.moved(0, 0.1);
  x[2] += 0.1;
  slack.moved(2, 0.1);
  x[1] += 0.1;
  slack.moved(1, 0.1);
  slack.settle(test);
  flush();
  EXPECT_TRUE(told.empty());

  x[1] += 0.2;  // 0 and 1 drift apart
  slack.moved(1, 0.2);
  slack.settle(test);
  flush();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first.slotA, 0);
  EXPECT_EQ(told[0].first.slotB, 1);
  EXPECT_FALSE(told[0].second);
}

TEST(SlackPairs, AWalkFindsTheDueWatchWhereverItSitsInTheBlock) {
  // A walker (slot 0) in the ranges of still members; one pair is near its edge, the others far
  // inside. Blocks of several sizes, with holes left by ended pairs, and the near pair at every
  // place in them: the walk must find it (and only it) whether it sits among the first readings
  // of a block or among the last few, in the block's first line of watches or a later one, and
  // after a jump as well as after a bounded move; and once it was tested again on its way out,
  // find it again on the way back in.
  for (const int size : {1, 3, 4, 5, 8, 13, 16, 17, 40})
    for (int near = 0; near < size; ++near)
      for (const bool jump : {false, true}) {
        SCOPED_TRACE(testing::Message() << "size " << size << ", near " << near << (jump ? ", jump" : ""));
        double x = 0.0;
        std::vector<double> edges;  // by slot; a pair overlaps while the walker is below its edge
        const auto test = [&](int a, int b) {
          const double edge = edges[std::size_t(a == 0 ? b : a)];
          return SlackPairs::Verdict{x < edge, std::abs(edge - x)};
        };
        SlackPairs slack;
        // Three pairs that end before the others begin leave holes in the walker's block.
        std::vector<std::uint32_t> gone;
        edges.assign(std::size_t(size + 4), 100.0);
        for (int i = 0; i < 3; ++i) gone.push_back(slack.begin({1, std::uint32_t(10 + i), 0, size + 1 + i}));
        slack.settle(test);
        for (const std::uint32_t id : gone) slack.end(id);
        slack.flush([](const ContactBook::Pair&, bool) {});
        for (int i = 0; i < size; ++i) {
          edges[std::size_t(1 + i)] = i == near ? 0.5 : 100.0;
          slack.begin({1, std::uint32_t(100 + i), 0, 1 + i});
        }
        slack.settle(test);
        int entered = 0;
        slack.flush([&](const ContactBook::Pair&, bool in) { entered += in; });
        ASSERT_EQ(entered, size);

        x += 0.3;  // not yet out of the near range
        slack.moved(0, jump ? std::numeric_limits<double>::infinity() : 0.3);
        slack.settle(test);
        int told = 0;
        slack.flush([&](const ContactBook::Pair&, bool) { ++told; });
        EXPECT_EQ(told, 0);

        x += 0.4;  // out of it now
        slack.moved(0, jump ? std::numeric_limits<double>::infinity() : 0.4);
        slack.settle(test);
        std::vector<int> left;
        slack.flush([&](const ContactBook::Pair& p, bool in) {
          EXPECT_FALSE(in);
          left.push_back(p.slotB == 0 ? p.slotA : p.slotB);
        });
        EXPECT_EQ(left, std::vector<int>{1 + near});

        x -= 0.4;  // back in
        slack.moved(0, jump ? std::numeric_limits<double>::infinity() : 0.4);
        slack.settle(test);
        std::vector<int> back;
        slack.flush([&](const ContactBook::Pair& p, bool in) {
          EXPECT_TRUE(in);
          back.push_back(p.slotB == 0 ? p.slotA : p.slotB);
        });
        EXPECT_EQ(back, std::vector<int>{1 + near});
      }
}

TEST(SlackPairs, AWalkerThatLeavesItsLineIsTestedAgain) {
  // A walker (slot 0) inside a still range (slot 1) whose edges are at x = -1 and x = 10: along
  // +x the line runs clear for nearly 10 m, so the walk there waits. A turn back toward the near
  // edge, a sidestep off the line, or a move told without a place must each make the pair due.
  struct Case {
    const char* name;
    float dx, dz;  // the move after the walk along +x, per step
    bool placed;
  };
  for (const Case c : {Case{"turns back", -0.3f, 0.f, true}, Case{"steps aside", 0.f, 0.3f, true},
                       Case{"told without a place", -0.3f, 0.f, false}}) {
    SCOPED_TRACE(c.name);
    Vec3 at(0.f);
    const auto inside = [&] { return at.x > -1.f && at.x < 10.f && std::abs(at.z) < 0.5f; };
    int tests = 0;
    const auto test = [&](int, int) {
      ++tests;
      const double edge = std::min({double(at.x) + 1.0, 10.0 - at.x, 0.5 - std::abs(at.z)});
      return SlackPairs::Verdict{inside(), std::max(0.0, std::abs(edge) - 1e-6)};
    };
    // Along the line (only ever asked along +x here): as far as the far edge.
    const auto run = [&](int, int, glm::dvec3 line, double reach, bool, double) {
      return line.x > 0.9 ? 10.0 - at.x - reach - 1e-6 : 0.0;
    };
    SlackPairs slack;
    slack.begin({1, 2, 0, 1});
    const auto step = [&](Vec3 by, bool placed) {
      const Vec3 from = at;
      at += by;
      const double moved = glm::length(by);
      if (placed)
        slack.moved(0, moved, from, at, Quat(1, 0, 0, 0), [&](Vec3 p, Quat) { return glm::length(at - p); });
      else
        slack.moved(0, moved);
      int changes = 0;
      slack.settle(test, run, [](int) {});
      slack.flush([&](const ContactBook::Pair&, bool) { ++changes; });
      return changes;
    };
    slack.settle(test, run, [](int) {});
    slack.flush([](const ContactBook::Pair&, bool) {});
    for (int i = 0; i < 10; ++i) step({0.1f, 0.f, 0.f}, true);  // on a leg along +x from the first step
    const int walked = tests;
    for (int i = 0; i < 10; ++i) step({0.1f, 0.f, 0.f}, true);
    EXPECT_LE(tests - walked, 1);  // the line runs clear: no test while it walks on
    int left = 0;
    for (int i = 0; i < 20 && !left; ++i) left = step({c.dx, 0.f, c.dz}, c.placed);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(inside());
    EXPECT_EQ(slack.overlapping(), 0u);
  }
}

TEST(SlackPairs, AMemberThatKeepsTurningWaitsOnItsSlack) {
  // A jittering member (a body bounced about) deep inside a still range: every move turns it
  // back, so every leg it starts ends at once and would make its pairs due each time. It must
  // give up legs for a while and wait on its slack like a member told without a place.
  Vec3 at(0.f);
  int tests = 0;
  const auto test = [&](int, int) {
    ++tests;
    return SlackPairs::Verdict{true, 5.0 - glm::length(at)};
  };
  const auto run = [](int, int, glm::dvec3, double, bool, double) { return 0.0; };
  SlackPairs slack;
  slack.begin({1, 2, 0, 1});
  slack.settle(test, run, [](int) {});
  for (int i = 0; i < 200; ++i) {
    const Vec3 from = at;
    at.x += i % 2 ? -0.01f : 0.01f;
    slack.moved(0, 0.01, from, at, Quat(1, 0, 0, 0), [&](Vec3 p, Quat) { return glm::length(at - p); });
    slack.settle(test, run, [](int) {});
  }
  EXPECT_LE(tests, 12);  // each run of short legs costs one test, then 64 moves on no leg
}
