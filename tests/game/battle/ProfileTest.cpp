/*
 * Runs the player profile against a real game world and an audio mixer built in memory, and checks
 * what it loads, clamps, shows and stores. Profile prepares the mixer, one world of three levels
 * and the interface objects, and make() then creates the SaveLoad that uses them. Stored
 * preferences or a changed time scale have to be in place before make(), since the starting values
 * are already there when it returns. Results are read from the component's fields, the mixer
 * parameters, the labels and the preferences.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/ui/Label.h"
#include "game/profile/SFXTable.h"
#include "game/profile/SaveLoad.h"
#include "game/profile/settingsCs.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

namespace {

using game::test::GameWorld;

struct Profile {
  GameWorld w;
  kl::AudioMixer mixer;
  World world0;
  Worlds worlds;
  kl::GameObject* sfxOff;
  kl::Label* gems;
  SaveLoad* save;

  explicit Profile(int buildIndex = 1) : w(buildIndex) {
    for (const char* g : {"effects", "music", "weapons"}) mixer.groups.push_back({g, "", 0.f});
    mixer.parameters.push_back({"SfxParam", "effects"});
    mixer.parameters.push_back({"MscParam", "music"});
    mixer.parameters.push_back({"weaponSfx", "weapons"});
    mixer.loaded();
    world0.worldLevels = {0, 0, 0};
    // Stores the address of a member, so stars recorded through worlds show up in world0, and a
    // Profile has to stay where it was constructed.
    worlds.worldsArray.push_back(&world0);
    kl::Scene& s = w.scene();
    sfxOff = &s.createObject("sfxOff");
    sfxOff->setActive(false);
    gems = &s.createObject("gems").addComponent<kl::Label>();
  }
  // Keeps the object inactive until the mixer, worlds and interface references are set, so that
  // SaveLoad starts up with all of them present.
  SaveLoad& make() {
    kl::GameObject& o = w.scene().createObject("profile");
    o.setActive(false);
    save = &o.addComponent<SaveLoad>();
    save->mainMixer = &mixer;
    save->worlds = &worlds;
    save->sfxBtnOffImage = *sfxOff;
    save->gemTxts.push_back(gems);
    o.setActive(true);
    return *save;
  }
  float param(const char* name) {
    // No test expects 1234, so a parameter the mixer leaves unfilled fails the comparison.
    float v = 1234;
    mixer.getFloat(name, v);
    return v;
  }
};

TEST(Profile, FirstRunDefaultsAndTheFirstSaveWritesEveryKey) {
  Profile p;
  SaveLoad& s = p.make();
  EXPECT_EQ(s.diamond, 0);
  EXPECT_EQ(s.qualityID, 1);
  EXPECT_FLOAT_EQ(s.sfxValue, -10);
  EXPECT_FLOAT_EQ(s.mscValue, -10);
  // Creating the profile gives the defaults but writes nothing; the keys appear once a frame has
  // run.
  EXPECT_FALSE(p.w.prefs->hasKey("diamond"));
  p.w.frames(1);
  for (const char* key : {"diamond", "quality", "sfxValue", "mscValue"}) EXPECT_TRUE(p.w.prefs->hasKey(key)) << key;
  EXPECT_FALSE(p.sfxOff->activeSelf());
  // The weapons group keeps its initial 0 although the effects default is -10.
  EXPECT_FLOAT_EQ(p.param("weaponSfx"), 0);
  EXPECT_EQ(p.w.engine.qualityLevel(), 1);
}

TEST(Profile, SetSFxClampsAndTheLowestPositionSwitchesOff) {
  // Switching off depends on the value passed in, not the clamped one: exactly -30 gives -80 and
  // shows the off image, while -45 is raised to -30 and stays on. The cases share one SaveLoad, so
  // the second also proves that the image is hidden again.
  struct Case {
    float v, mixer;
    bool off;
  } cases[] = {{-30, -80, true}, {-29.5f, -29.5f, false}, {5, 0, false}, {-45, -30, false}, {-10, -10, false}};
  Profile p;
  SaveLoad& s = p.make();
  for (const Case& c : cases) {
    s.SetSFx(c.v);
    EXPECT_FLOAT_EQ(p.param("SfxParam"), c.mixer) << c.v;
    EXPECT_EQ(p.sfxOff->activeSelf(), c.off) << c.v;
    EXPECT_FLOAT_EQ(s.sfxValue, c.mixer);
    EXPECT_FLOAT_EQ(p.w.prefs->getFloat("sfxValue", 99), c.mixer);
    s.SetMsc(c.v);
    EXPECT_FLOAT_EQ(p.param("MscParam"), c.mixer) << c.v;
  }
}

TEST(Profile, SetStarsPaysOnlyForNewStars) {
  // Three stars at 10 gems each pay 30; repeating the level with 3, 1 or 2 stars pays nothing and
  // leaves the stored 3.
  struct Step {
    int stars, gemsAfter, stored;
  } steps[] = {{3, 30, 3}, {3, 30, 3}, {1, 30, 3}, {2, 30, 3}};
  Profile p;
  SaveLoad& s = p.make();
  for (const Step& st : steps) {
    s.SetStars(0, 2, st.stars, 10);
    EXPECT_EQ(s.diamond, st.gemsAfter);
    EXPECT_EQ(p.world0.worldLevels[2], st.stored);
  }
  EXPECT_EQ(p.w.prefs->getInt("diamond", 0), 30);
  EXPECT_EQ(p.gems->text, "30");
  Profile q;
  SaveLoad& t = q.make();
  t.SetStars(0, 0, 1, 10);
  t.SetStars(0, 0, 3, 10);
  EXPECT_EQ(t.diamond, 30);  // 1 star, then 2 more
}

TEST(Profile, QualityClampsAndGemsRefreshTheLabels) {
  Profile p;
  SaveLoad& s = p.make();
  s.SetQualityProperty(7);
  EXPECT_EQ(s.Quality(), 4);
  s.SetQualityProperty(-1);
  EXPECT_EQ(s.Quality(), 0);
  s.diamond = 40;
  s.IncreaseOrDecreaseDiamond(-15);
  EXPECT_EQ(p.gems->text, "25");
  EXPECT_EQ(p.w.prefs->getInt("diamond", 0), 25);
  settingsCs& set = p.w.scene().createObject("settings").addComponent<settingsCs>();
  p.w.frames(1);
  set.SetQuality(7);
  EXPECT_EQ(p.w.engine.qualityLevel(), 4);
}

TEST(Profile, OutOfRangeStoredValuesAreUsedAsTheRulesSay) {
  Profile p;
  p.w.prefs->setInt("quality", 99);
  p.w.prefs->setFloat("sfxValue", 40.f);
  p.w.prefs->setInt("diamond", -5);
  SaveLoad& s = p.make();
  p.w.frames(1);
  EXPECT_EQ(s.diamond, -5);
  EXPECT_EQ(p.w.engine.qualityLevel(), 4);  // the platform level is clamped
  EXPECT_FLOAT_EQ(s.sfxValue, 0);           // +40 dB clamps to 0
  EXPECT_FLOAT_EQ(p.param("SfxParam"), 0);
}

TEST(Profile, SfxTableGivesNothingPastItsEnd) {
  SFXTable t;
  t.SFxArray.resize(2);
  EXPECT_EQ(t.GetSFXPrefab(5), nullptr);
  EXPECT_EQ(t.GetSFXPrefab(-1), nullptr);
}

TEST(Profile, CreatingTheProfileResetsTheTimeScale) {
  Profile p;
  // Set before make() and checked without running a frame, so the reset has to happen during
  // creation.
  p.w.engine.time().timeScale = 0;
  p.make();
  EXPECT_EQ(p.w.engine.time().timeScale, 1);
}

}  // namespace
