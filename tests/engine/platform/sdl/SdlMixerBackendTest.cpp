#include "engine/platform/sdl/SdlMixerBackend.h"

#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kl {
namespace {

// The dummy driver plays in real time without a sound card, so the real channel bookkeeping
// runs on any machine.
class SdlMixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    backend = SdlMixerBackend::open(error);
    ASSERT_NE(backend, nullptr) << error;
    clip = AudioClip::loadWav(std::string(KL_SOURCE_DIR) + "/content/sounds/click.wav", error);
    ASSERT_NE(clip, nullptr) << error;
  }
  std::unique_ptr<SdlMixerBackend> backend;
  std::unique_ptr<AudioClip> clip;
};

TEST_F(SdlMixerBackendTest, VoicesPlayUntilStoppedAndStaleIdsAreIgnored) {
  const VoiceId a = backend->play(*clip, 0.5f, true);
  const VoiceId b = backend->play(*clip, 2.f, false);  // louder than 1 plays at full volume
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(backend->playing(a));
  backend->stop(a);
  EXPECT_FALSE(backend->playing(a));
  // The stopped voice's channel goes to the next sound; the old id reaches nothing.
  const VoiceId c = backend->play(*clip, 1.f, true);
  backend->setGain(a, 0.f);
  backend->stop(a);
  EXPECT_TRUE(backend->playing(c));
  backend->stop(0);
  backend->stop(9999);
}

TEST_F(SdlMixerBackendTest, ClipsWithoutSamplesAndFullChannelsPlayNothing) {
  EXPECT_EQ(backend->play(AudioClip(1.f), 1.f, false), 0u);  // made in code: no file
  for (int i = 0; i < SdlMixerBackend::kChannels; ++i) ASSERT_NE(backend->play(*clip, 1.f, true), 0u);
  EXPECT_EQ(backend->play(*clip, 1.f, true), 0u);
}

}  // namespace
}  // namespace kl
