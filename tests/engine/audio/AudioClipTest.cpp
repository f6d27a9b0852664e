/*
 * Writes small WAVE files into a temporary directory and checks what loading makes of them. A good
 * file yields a clip whose duration is the data size divided by the byte rate. A bad one yields no
 * clip and an error that names both the file and the fault. The last test goes through the loader
 * registered for "sound" instead of calling the clip's own function.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioTypes.h"
#include "tests/engine/audio/WavFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace kl {
namespace {

using test::Wav;

/// A file in the test's temporary directory.
std::string in(const test::TempDir& dir, const std::string& name) { return (dir.path() / name).string(); }

TEST(AudioClip, LengthComesFromTheHeader) {
  test::TempDir tmp;
  struct Case {
    const char* what;
    Wav wav;
    float seconds;
  };
  // In chunk(), the first number is the size the header claims and the second the bytes really
  // written. Mono 16-bit at 44100 Hz is 88200 bytes per second, so 22050 bytes last 0.25 s. In the
  // case that claims more than the file holds, the 2000 bytes present at 8000 per second give 0.25
  // s.
  const Case cases[] = {
      {"mono 16-bit 44.1 kHz", Wav::riff().fmt(1, 44100, 16).chunk("data", 22050, 22050), 0.25f},
      {"stereo 16-bit 48 kHz", Wav::riff().fmt(2, 48000, 16).chunk("data", 192000, 192000), 1.f},
      {"8-bit with a LIST chunk first", Wav::riff().chunk("LIST", 26, 26).fmt(1, 8000, 8).chunk("data", 4000, 4000),
       0.5f},
      {"an odd-sized chunk is padded", Wav::riff().chunk("junk", 3, 4).fmt(1, 8000, 8).chunk("data", 800, 800), 0.1f},
      {"a data size past the end counts what is there", Wav::riff().fmt(1, 8000, 8).chunk("data", 0xffffffffu, 2000),
       0.25f},
      {"no samples", Wav::riff().fmt(1, 8000, 8).chunk("data", 0, 0), 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // loadWav opens it. Each case overwrites the one before.
    std::ofstream(in(tmp, "s.wav"), std::ios::binary) << c.wav.bytes;
    std::string error;
    auto clip = AudioClip::loadWav(in(tmp, "s.wav"), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->duration(), c.seconds, 1e-6f);
    EXPECT_EQ(clip->filePath(), in(tmp, "s.wav"));
  }
}

TEST(AudioClip, BadFilesAreClearErrors) {
  test::TempDir tmp;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // The explicit lengths 14 and 10 keep the zero bytes inside the literals, where a plain
  // conversion would stop at the first one. The cut format chunk claims 16 bytes but has 2. Zero
  // channels make the byte rate 0, which leaves nothing to divide by for a duration.
  const Case cases[] = {
      {"empty", "", "not a WAVE file"},
      {"an Ogg file", std::string("OggS\0\2\0\0\0\0\0\0\0\0", 14), "not a WAVE file"},
      {"header only", Wav::riff().bytes, "no format chunk"},
      {"cut inside the format chunk", Wav::riff().bytes + std::string("fmt \x10\0\0\0\x01\0", 10),
       "format chunk is too short"},
      {"no data chunk", Wav::riff().fmt(1, 8000, 8).bytes, "no data chunk"},
      {"data before format", Wav::riff().chunk("data", 4, 4).fmt(1, 8000, 8).bytes, "before the format"},
      {"zero byte rate", Wav::riff().fmt(0, 8000, 8).chunk("data", 4, 4).bytes, "no byte rate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(in(tmp, "bad.wav"), std::ios::binary) << c.bytes;
    // Fresh for each case, so a message left by an earlier one cannot satisfy the checks.
    std::string error;
    EXPECT_FALSE(AudioClip::loadWav(in(tmp, "bad.wav"), error));
    EXPECT_NE(error.find("bad.wav"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(AudioClip::loadWav(in(tmp, "missing.wav"), error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(AudioClip, SoundLoaderIsRegistered) {
  // Must come before the lookup, which finds loaders by their type name.
  registerAudioTypes();
  ResourceLoader load = findResourceLoader("sound");
  ASSERT_TRUE(load);
  test::TempDir tmp;
  std::ofstream(in(tmp, "a.wav"), std::ios::binary) << Wav::riff().fmt(1, 8000, 8).chunk("data", 8000, 8000).bytes;
  std::string error;
  auto r = load(in(tmp, "a.wav"), error);
  // The loader hands back a general resource, so the cast checks that it really made a clip. r
  // keeps the clip alive while it is examined.
  auto* clip = dynamic_cast<AudioClip*>(r.get());
  ASSERT_TRUE(clip) << error;
  EXPECT_FLOAT_EQ(clip->duration(), 1.f);
}

}  // namespace
}  // namespace kl
