// The audio types as content authors write them, read by the real content loader.

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/Template.h"
#include "tests/engine/audio/WavFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

// Takes a sound from its files to the backend's voice: the template brings in the clip and the
// mixer, a copy of it starts playing, and the mixer's parameter then changes the gain of that
// voice.
TEST(AudioContent, SoundTemplateThroughAMixerFile) {
  registerAudioTypes();
  test::TempDir dir;
  dir.write("project.json", R"({"layers": [], "tags": [], "scenes": []})");
  // 2000 bytes at 8000 per second make a 0.25 s clip.
  dir.write("sounds/shot.wav", test::Wav::riff().fmt(1, 8000, 8).chunk("data", 2000, 2000).bytes);
  // The mixer as docs/content/audio.md shows it.
  dir.write("assets/mixer.json", R"({"type": "AudioMixer",
      "groups": [{"name": "Master"}, {"name": "Sfx", "parent": "Master", "volume": -10},
                 {"name": "Weapons", "parent": "Sfx"}, {"name": "Music", "parent": "Master", "volume": -10}],
      "parameters": [{"name": "SfxParam", "group": "Sfx"}, {"name": "weaponSfx", "group": "Weapons"},
                     {"name": "MscParam", "group": "Music"}]})");
  dir.write("templates/shot.json", R"({"name": "Shot", "components": [{"type": "AudioSource",
      "clip": "sounds/shot.wav", "mixer": "assets/mixer.json", "group": "Weapons", "volume": 0.5}]})");

  // Audio is built on the backend and the engine is given the audio module, so this order destroys
  // the engine first and the backend last.
  SilentAudioBackend backend;
  Audio audio(backend);
  Engine engine;
  engine.addModule(audio);
  ContentDatabase db(engine, dir.str());
  ContentErrors errors;
  ASSERT_TRUE(db.loadProject(errors)) << errors.text();
  Template* shot = db.templateAt("templates/shot.json", errors);
  // Asking for the path the template names gives the mixer that the copy plays through, so
  // setFloat below reaches its voice.
  auto* mixer = dynamic_cast<AudioMixer*>(db.asset("assets/mixer.json", errors));
  ASSERT_TRUE(shot && mixer) << errors.text();
  EXPECT_TRUE(errors.empty()) << errors.text();
  EXPECT_TRUE(mixer->problems().empty());

  GameObject& copy = engine.scene().instantiate(*shot);
  AudioSource* s = copy.getComponent<AudioSource>();
  ASSERT_TRUE(s && s->isPlaying()) << "a sound template's copy plays when created";
  ASSERT_EQ(backend.playing().size(), 1u);
  // Only Sfx lowers the chain: -10 dB is a factor of 0.316228, times the source's volume of 0.5.
  EXPECT_NEAR(backend.playing()[0]->gain, 0.5f * 0.316228f, 1e-4f);
  // Silence does not end the voice. It goes on counting time and stops in the third frame, at 0.3
  // s.
  mixer->setFloat("weaponSfx", -80.f);
  engine.frame(0.1f);
  EXPECT_EQ(backend.playing()[0]->gain, 0.f);
  engine.frame(0.1f);
  engine.frame(0.1f);
  EXPECT_FALSE(s->isPlaying()) << "the 0.25 s clip ended";
  EXPECT_TRUE(backend.playing().empty());
}

}  // namespace
}  // namespace kl
