/*
 * Checks how a mixer turns the decibel volumes of a tree of named groups into one linear gain per
 * group. Volumes add up from a group to its root, and parameters are names through which a group's
 * volume is read and set. The tests also cover names that lead nowhere, parents that form a loop,
 * and a mixer used without loaded().
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

// Master
//  +- Sfx (SfxParam)
//  |   +- Weapons (weaponSfx)
//  +- Music (MscParam)
AudioMixer mainMixer() {
  // Both lists are filled before loaded(), which checks the names in them against each other. Sfx
  // has to stay at index 1, since a test below reads groups[1].
  AudioMixer m;
  m.groups = {{"Master", "", 0.f}, {"Sfx", "Master", 0.f}, {"Weapons", "Sfx", 0.f}, {"Music", "Master", 0.f}};
  m.parameters = {{"MasterVolume", "Master"}, {"SfxParam", "Sfx"}, {"weaponSfx", "Weapons"}, {"MscParam", "Music"}};
  m.loaded();
  return m;
}

TEST(AudioMixer, GainsAddDecibelsAlongTheChain) {
  struct Case {
    const char* what;
    float master, sfx, weapons;
    const char* group;
    float gain;
  };
  // The gain is 10^(sum / 20), so -20 and -20 make -40 dB and 0.01. The floor of -80 applies to
  // each group as well as to the sum: +20 over -80 sums to -60, which alone would be 0.001, yet
  // silence is expected.
  const Case cases[] = {
      {"all at 0 dB", 0, 0, 0, "Weapons", 1.f},
      {"-6.0206 dB halves", 0, -6.0206f, 0, "Weapons", 0.5f},
      {"-20 and -20 add to -40", -20, -20, 0, "Weapons", 0.01f},
      {"a sibling is not affected", -20, -20, 0, "Music", 0.1f},
      {"a child does not affect its parent", 0, 0, -40, "Sfx", 1.f},
      {"-10 is the default volume", 0, -10, 0, "Sfx", 0.316228f},
      {"-80 is silence", 0, 0, -80, "Weapons", 0.f},
      {"below -80 is silence", 0, 0, -200, "Weapons", 0.f},
      {"-80 stays silent under a boost", 20, 0, -80, "Weapons", 0.f},
      {"a silenced parent silences its children", 0, -80, 0, "Weapons", 0.f},
      {"a sum of -80 is silence", -40, -40, 0, "Weapons", 0.f},
      {"just above -80 is audible", 0, 0, -79.9f, "Weapons", 1.0116e-4f},
      {"a boost is above 1", 6.0206f, 0, 0, "Sfx", 2.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioMixer m = mainMixer();
    ASSERT_TRUE(m.setFloat("MasterVolume", c.master));
    ASSERT_TRUE(m.setFloat("SfxParam", c.sfx));
    ASSERT_TRUE(m.setFloat("weaponSfx", c.weapons));
    const float g = m.gain(m.findGroup(c.group));
    // The tolerance shrinks with the expected gain. A fixed one could let 1.0116e-4 pass for
    // silence.
    EXPECT_NEAR(g, c.gain, c.gain * 1e-3f + 1e-9f);
    if (c.gain == 0.f) {
      EXPECT_EQ(g, 0.f) << "silence is exactly 0";
    }
  }
}

TEST(AudioMixer, ParametersReadBackAndUnknownNamesChangeNothing) {
  AudioMixer m = mainMixer();
  EXPECT_TRUE(m.setFloat("SfxParam", -29.5f));
  // A value that no group has, so it shows whether getFloat wrote to v.
  float v = 123.f;
  EXPECT_TRUE(m.getFloat("SfxParam", v));
  EXPECT_EQ(v, -29.5f);
  EXPECT_EQ(m.groups[1].volume, -29.5f) << "the parameter is the group's volume";

  EXPECT_FALSE(m.setFloat("sfxparam", -10.f)) << "names are case-sensitive";
  // The name is known here, so it is the NaN that is refused, and the old volume stays.
  EXPECT_FALSE(m.setFloat("SfxParam", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(m.getFloat("SfxParam", v));
  EXPECT_EQ(v, -29.5f);
  v = 123.f;
  EXPECT_FALSE(m.getFloat("Nope", v));
  EXPECT_EQ(v, 123.f);
  // An index outside the groups means silence.
  EXPECT_EQ(m.gain(-1), 0.f);
  EXPECT_EQ(m.gain(99), 0.f);
}

TEST(AudioMixer, AuthoringProblemsAreReportedAndDoNotHang) {
  AudioMixer m;
  // The four problems are the loop of A and B, counted once, Self as its own parent, the unknown
  // parent of Orphan and the unknown group of the parameter.
  m.groups = {
      {"A", "B", -10.f}, {"B", "A", -10.f}, {"Self", "Self", -3.f}, {"Orphan", "Gone", -6.f}, {"UnderLoop", "A", -1.f}};
  m.parameters = {{"p", "Missing"}};
  DiagnosticCapture diagnostics;
  m.loaded();
  EXPECT_EQ(m.problems().size(), 4u);
  EXPECT_EQ(diagnostics.lines().size(), 4u);
  for (const std::string& p : m.problems()) SCOPED_TRACE(p);
  // Every chain ends; the cut cycle leaves finite sums.
  EXPECT_NEAR(m.chainDb(m.findGroup("A")), -10.f, 1e-4f);
  // The loop is cut at A's link to B, so A counts alone with -10 while B still adds A: -10 - 10 =
  // -20.
  EXPECT_NEAR(m.chainDb(m.findGroup("B")), -20.f, 1e-4f);
  EXPECT_NEAR(m.chainDb(m.findGroup("UnderLoop")), -11.f, 1e-4f) << "hangs under A, still linked";
  EXPECT_NEAR(m.chainDb(m.findGroup("Self")), -3.f, 1e-4f);
  EXPECT_NEAR(m.chainDb(m.findGroup("Orphan")), -6.f, 1e-4f);
  // The parameter exists but has no group whose volume it could set.
  EXPECT_FALSE(m.setFloat("p", 0.f));
}

TEST(AudioMixer, WorksWithoutAnExplicitLoad) {
  AudioMixer m;  // made in code, loaded() never called
  m.groups = {{"Master", "", -6.0206f}, {"Sfx", "Master", 0.f}};
  m.parameters = {{"SfxParam", "Sfx"}};
  EXPECT_TRUE(m.setFloat("SfxParam", -6.0206f));
  // Two groups at -6.0206 dB each halve the level, giving 0.25, so parents and parameters are
  // linked here too.
  EXPECT_NEAR(m.gain(1), 0.25f, 1e-4f);
}

}  // namespace
}  // namespace kl
