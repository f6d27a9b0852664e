/*
 * Plays sources against a backend that makes no sound but records its voices, so the tests can
 * read what was started, stopped and sent. A source gets a voice when it is activated or play() is
 * called. From then on each engine frame updates gains from the source's volume and its mixer
 * group and releases voices whose clip has ended. The last test has no audio module at all, and
 * the source keeps time by itself.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  // Sfx at -6.0206 dB halves whatever passes through it, Weapons included. With makeSource's
  // volume of 0.5, both groups start at a gain of 0.25.
  AudioSourceTest() : audio(backend) {
    engine.addModule(audio);
    mixer.groups = {{"Master", "", 0.f}, {"Sfx", "Master", -6.0206f}, {"Weapons", "Sfx", 0.f}};
    mixer.parameters = {{"SfxParam", "Sfx"}, {"weaponSfx", "Weapons"}};
    mixer.loaded();
  }
  // Activates the object last, because play on awake starts the sound at that moment and needs the
  // clip, mixer and group in place.
  AudioSource& makeSource(const char* name, const AudioClip& c, const char* group = "Weapons",
                          bool playOnAwake = true) {
    GameObject& o = engine.scene().createObject(name);
    o.setActive(false);  // set the fields first, as the content loader does
    AudioSource& s = o.addComponent<AudioSource>();
    s.clip = Ref<AudioClip>(const_cast<AudioClip&>(c));
    s.mixer = Ref<AudioMixer>(mixer);
    s.group = group;
    s.volume = 0.5f;
    s.playOnAwake = playOnAwake;
    o.setActive(true);
    return s;
  }
  const SilentAudioBackend::Voice& voice(const AudioSource& s) {
    const SilentAudioBackend::Voice* v = backend.find(s.voice());
    EXPECT_TRUE(v);
    static SilentAudioBackend::Voice none;
    return v ? *v : none;
  }

  // Must be declared before audio, which is constructed from it, as members are initialized in
  // this order.
  SilentAudioBackend backend;
  Audio audio;
  Engine engine;
  AudioMixer mixer;
  AudioClip shot{0.25f};
  AudioClip music{10.f};
};

TEST_F(AudioSourceTest, PlaysWhenCreatedThroughItsGroupUntilTheClipEnds) {
  AudioSource& s = makeSource("shot", shot);
  ASSERT_TRUE(s.isPlaying()) << "a play-on-awake source starts when it is created";
  // voices() keeps ended voices in the list with playing set to false, whereas playing() holds
  // just those still sounding.
  ASSERT_EQ(backend.voices().size(), 1u);
  const auto& v = backend.voices()[0];
  EXPECT_TRUE(v.playing);
  EXPECT_FALSE(v.loop);
  EXPECT_NEAR(v.gain, 0.25f, 1e-4f) << "volume 0.5 through Sfx at -6 dB";

  engine.frame(0.1f);
  engine.frame(0.1f);
  EXPECT_TRUE(s.isPlaying());
  engine.time().timeScale = 0.f;  // a pause does not hold sounds
  // Brings the total to 0.1 + 0.1 + 0.05 = 0.25 s, the full length of the clip, although scaled
  // time stands still.
  engine.frame(0.05f);
  EXPECT_FALSE(s.isPlaying()) << "0.25 s of real time have passed";
  EXPECT_FALSE(backend.voices()[0].playing) << "the ended voice was released in the same frame";
  EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, MixerParametersReachPlayingVoicesEachFrame) {
  // The 10 s clip keeps both voices going, so that gains are all that changes here.
  AudioSource& weapon = makeSource("laser", music, "Weapons");
  AudioSource& other = makeSource("hit", music, "Sfx");
  mixer.setFloat("weaponSfx", -80.f);  // muted when the game is paused
  EXPECT_NEAR(voice(weapon).gain, 0.25f, 1e-4f) << "not before the frame's audio update";
  engine.frame(0.1f);
  EXPECT_EQ(voice(weapon).gain, 0.f);
  EXPECT_NEAR(voice(other).gain, 0.25f, 1e-4f) << "a sibling group keeps its level";
  EXPECT_EQ(voice(other).gainChanges, 0) << "unchanged gains are not resent";

  // With both groups at 0 dB, the source's own volume of 0.5 is all that is left.
  mixer.setFloat("SfxParam", 0.f);
  mixer.setFloat("weaponSfx", 0.f);
  engine.frame(0.1f);
  EXPECT_NEAR(voice(weapon).gain, 0.5f, 1e-4f);
  EXPECT_NEAR(voice(other).gain, 0.5f, 1e-4f);
  weapon.volume = 2.f;
  engine.frame(0.1f);
  EXPECT_NEAR(voice(weapon).gain, 1.f, 1e-4f) << "a source's volume is clamped to 0..1";
}

TEST_F(AudioSourceTest, StartsAndStopsWithItsObject) {
  AudioSource& s = makeSource("music", music, "Sfx");
  s.loop = true;
  // makeSource has already started a voice that does not loop, so this makes a second one.
  s.play();  // restart as a loop
  ASSERT_EQ(backend.voices().size(), 2u);
  EXPECT_FALSE(backend.voices()[0].playing) << "play() restarts: the old voice stops";
  EXPECT_TRUE(backend.voices()[1].loop);
  // 40 * 0.3 = 12 s, longer than the 10 s clip.
  for (int i = 0; i < 40; ++i) engine.frame(0.3f);
  EXPECT_TRUE(s.isPlaying()) << "a loop never ends on its own";

  s.gameObject().setActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(backend.playing().empty());
  s.gameObject().setActive(true);
  EXPECT_TRUE(s.isPlaying()) << "play on awake plays again when re-enabled";
  EXPECT_EQ(backend.playing().size(), 1u);

  engine.scene().remove(s.gameObject());
  // From the removal on, only the backend and the audio module are asked, since s may no longer
  // exist.
  engine.frame(0.1f);
  EXPECT_TRUE(backend.playing().empty());
  EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, ExplicitPlayAndStop) {
  AudioSource& s = makeSource("click", shot, "Sfx", /*playOnAwake=*/false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(backend.voices().empty());
  s.play();
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(backend.playing().empty());
  s.stop();  // stopping twice is harmless
}

TEST_F(AudioSourceTest, CopiesStartFresh) {
  AudioSource& s = makeSource("template", shot, "Sfx", /*playOnAwake=*/false);
  s.play();
  // The source is playing when it is copied, so a silent copy shows that neither the voice nor the
  // playing state went along.
  GameObject& copy = engine.scene().instantiate(s.gameObject());
  AudioSource* c = copy.getComponent<AudioSource>();
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->isPlaying()) << "playback state is not copied";
  EXPECT_EQ(c->voice(), 0u);
  c->playOnAwake = true;
  // Setting playOnAwake on the active first copy starts nothing there. It takes effect in this
  // second copy, so the two sounding voices are the original's and this one's.
  GameObject& copy2 = engine.scene().instantiate(copy);
  EXPECT_TRUE(copy2.getComponent<AudioSource>()->isPlaying()) << "a sound template's copy plays";
  EXPECT_EQ(backend.playing().size(), 2u);
}

TEST_F(AudioSourceTest, ContentMistakesAreReportedNotFatal) {
  DiagnosticCapture diagnostics;
  AudioSource& s = makeSource("typo", shot, "Wepons");
  EXPECT_TRUE(s.isPlaying());
  // The first group is Master at 0 dB, which leaves 0.5. Going through Weapons would have given
  // 0.25.
  EXPECT_NEAR(voice(s).gain, 0.5f, 1e-4f) << "an unknown group plays through the first";
  ASSERT_EQ(diagnostics.lines().size(), 1u);
  EXPECT_NE(diagnostics.lines()[0].find("Wepons"), std::string::npos);

  s.clip.reset();
  // Without a clip, play() ends the sound that was running, starts none and reports it as the
  // second line.
  s.play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(diagnostics.lines().size(), 2u);

  s.mixer.reset();
  s.clip = Ref<AudioClip>(shot);
  s.play();
  EXPECT_NEAR(voice(s).gain, 0.5f, 1e-4f) << "without a mixer only the volume applies";
}

// The source still has to end on time so that code waiting for isPlaying() goes on. A voice of 0
// means that no backend plays it; 0.3 s is within the 0.5 s clip and 0.6 s is past it.
TEST(AudioSourceHeadless, KeepsTimeWithoutAnAudioModule) {
  Engine engine;
  AudioClip clip(0.5f);
  GameObject& o = engine.scene().createObject("o");
  o.setActive(false);
  AudioSource& s = o.addComponent<AudioSource>();
  s.clip = Ref<AudioClip>(clip);
  o.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.voice(), 0u);
  engine.frame(0.3f);
  EXPECT_TRUE(s.isPlaying());
  engine.frame(0.3f);
  EXPECT_FALSE(s.isPlaying());
}

}  // namespace
}  // namespace kl
