// A preferences file the player (or a crash) left with values out of range or of the wrong kind
// is read and used as the profile rules say, clamped where they clamp; the level still plays.

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "game/battle/EnemySpawner.h"
#include "game/profile/SaveLoad.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Started {
  kl::test::TempDir dir;
  std::unique_ptr<kl::test::HeadlessGame> game;
  explicit Started(const std::string& prefs) {
    dir.write("prefs.json", prefs);
    kl::DiagnosticCapture quiet;  // a damaged file is reported once; not the point here
    game = std::make_unique<kl::test::HeadlessGame>(dir.str());
    if (!game->start(1)) throw std::runtime_error(game->problems);
    game->frame(0.05f);
  }
  float mixer(const char* parameter) {
    float dB = 1;
    game->asset<kl::AudioMixer>("assets/mainMixer.json").getFloat(parameter, dB);
    return dB;
  }
  float musicGain() {
    for (const auto* v : game->silence.playing())
      if (v->clipPath == "sounds/music_world0.wav") return v->gain;
    return -1;
  }
  void expectLevelPlays() {
    auto* spawner = game->scene().findFirst<EnemySpawner>();
    EXPECT_TRUE(game->runUntil([&] { return spawner->currentTroopNumber == 0; }, 0.05f, 40));
  }
};

TEST(ProfileScene, OutOfRangeValuesAreClampedWhereTheProfileClamps) {
  Started s(R"({"quality": 99, "sfxValue": 40.0, "mscValue": -200.5, "diamond": -7,
               "pauseHelp": 1, "nextTroopHelp": 7})");
  SaveLoad& profile = *s.game->scene().findFirst<SaveLoad>();
  EXPECT_EQ(s.game->engine.qualityLevel(), 4);  // the platform keeps to its five levels
  // +40 dB is clamped to 0. Far below the range is clamped to -30, which moves the level's music
  // slider (authored at -10) to its lowest position, and that position switches music off.
  EXPECT_EQ(s.mixer("SfxParam"), 0.f);
  EXPECT_EQ(s.mixer("MscParam"), -80.f);
  EXPECT_EQ(s.game->preferences.getFloat("sfxValue", 1), 0.f);
  EXPECT_EQ(s.game->preferences.getFloat("mscValue", 1), -80.f);
  EXPECT_EQ(s.musicGain(), 0.f);
  EXPECT_TRUE(s.game->scene().find("HUD/SettingsPanel/Panel/Music/Off")->activeSelf());
  // Gems are not bounded by the profile: shown and kept as they are.
  EXPECT_EQ(profile.Diamond(), -7);
  EXPECT_EQ(s.game->scene().find("HUD/WinPanel/Panel/Gems/Amount")->getComponent<kl::Label>()->text, "-7");
  EXPECT_EQ(s.game->preferences.getInt("diamond", 0), -7);
  // Only 0 means "not acknowledged yet".
  EXPECT_FALSE(s.game->scene().find("HUD/Controls/PausePrompt")->activeSelf());
  EXPECT_FALSE(s.game->scene().find("HUD/Controls/NextTroopPrompt")->activeSelf());
  s.expectLevelPlays();
}

TEST(ProfileScene, AFileThatIsNotAProfileReadsAsTheDefaults) {
  const char* files[] = {
      R"({"diamond": "lots", "quality": 2.5, "sfxValue": null, "mscValue": [1]})",
      R"({"diamond": 12, "quality": )",
      "\x89PNG not a preferences file",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    Started s(file);
    SaveLoad& profile = *s.game->scene().findFirst<SaveLoad>();
    EXPECT_EQ(profile.Diamond(), 0);
    EXPECT_EQ(profile.Quality(), 1);
    EXPECT_EQ(s.game->engine.qualityLevel(), 1);
    EXPECT_EQ(s.mixer("SfxParam"), -10.f);
    EXPECT_EQ(s.mixer("MscParam"), -10.f);
    EXPECT_TRUE(s.game->scene().find("HUD/Controls/PausePrompt")->activeSelf());
    s.expectLevelPlays();
  }
}

}  // namespace
