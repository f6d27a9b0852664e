#include "engine/anim/AnimationClip.h"
#include "engine/core/BitCast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kl {
namespace {

AnimationTrack keysAt(std::vector<float> times) {
  AnimationTrack t;
  for (std::size_t i = 0; i < times.size(); ++i)
    t.keys.push_back({times[i], {static_cast<float>(i) * 1.5f + 0.25f, -static_cast<float>(i)}});
  return t;
}

// The hinted sample must give the searched value bit for bit, whatever hint it starts from and
// however time moves: forward a little, back to the start of a loop, to before the first key or
// past the last, onto keys that share a time.
TEST(AnimationTrack, HintedSampleMatchesTheSearchWhateverTheHint) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> keySets = {
      {0.f}, {0.f, 0.6f}, {0.f, 0.15f, 0.3f, 0.45f, 0.6f}, {0.1f, 0.3f, 0.3f, 0.5f}, {0.2f, 0.2f, 0.2f}};
  std::vector<float> times = {-1.f, 0.f, 0.05f, 0.1f, 0.15f, 0.2f, 0.29f, 0.3f, 0.31f, 0.5f, 0.6f, 0.7f, 0.02f, nan};
  for (float t = 0.f; t < 1.2f; t += 1.f / 60.f) times.push_back(t);  // a clip played frame by frame
  for (const auto& set : keySets)
    for (bool step : {false, true})
      for (std::uint16_t start : {std::uint16_t{0}, std::uint16_t{2}, std::uint16_t{7}, std::uint16_t{UINT16_MAX}}) {
        const AnimationTrack track = keysAt(set);
        ASSERT_TRUE(track.ordered());
        std::uint16_t hint = start, inlineHint = start;
        for (float t : times) {
          float want[4] = {}, got[4] = {}, inlined[4] = {};
          ASSERT_EQ(track.sample(t, step, want, 4), 2u);
          ASSERT_EQ(track.sample(t, step, got, 4, hint), 2u);
          // The inline path leaves the hint where the call does, so the two stay in step.
          ASSERT_EQ(track.sampleHinted(t, step, inlined, 4, inlineHint), 2u);
          EXPECT_EQ(inlineHint, hint) << "keys " << set.size() << " at " << t << " hint from " << start;
          for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(bitCast<std::uint32_t>(got[i]), bitCast<std::uint32_t>(want[i]))
                << "keys " << set.size() << " first " << set[0] << " at " << t << " hint from " << start;
            EXPECT_EQ(bitCast<std::uint32_t>(inlined[i]), bitCast<std::uint32_t>(want[i]))
                << "inline, keys " << set.size() << " first " << set[0] << " at " << t << " hint from " << start;
          }
        }
      }
}

TEST(AnimationTrack, OrderedNeedsKeysInTimeOrderWithNumberTimes) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::vector<float> times;
    bool ordered;
  } cases[] = {{{}, true},          {{0.f, 0.f, 1.f}, true}, {{0.f, 1.f, 0.5f}, false},
               {{0.f, NAN}, false}, {{0.f, inf}, false},     {{-inf, 0.f}, false}};
  for (const auto& c : cases) EXPECT_EQ(keysAt(c.times).ordered(), c.ordered) << c.times.size();
  AnimationTrack none;
  std::uint16_t hint = 0;
  float v[4];
  EXPECT_EQ(none.sample(0.f, false, v, 4, hint), 0u);
  EXPECT_EQ(none.sampleHinted(0.f, false, v, 4, hint), 0u);
  EXPECT_EQ(keysAt({0.f, 1.f}).sample(0.5f, false, v, 1, hint), 0u);  // wider than the room given
  EXPECT_EQ(keysAt({0.f, 1.f}).sampleHinted(0.5f, false, v, 1, hint), 0u);
}

}  // namespace
}  // namespace kl
