// Image files from content: damaged or hostile ones are refused with a reason before a decoder
// allocates for them or waits on them.
#include "engine/ui/Sprite.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kl {
namespace {

// A PNG signature and header chunk claiming the given size (the decoder reads no further).
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
  auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
         std::string("\x08\x06\0\0\0", 5) + be32(0);
}

TEST(SpriteReader, RefusesDamagedAndHostileImagesWithAReason) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", "not a PNG file"},
      {"not an image", "hello", "not a PNG file"},
      {"header of a huge picture", pngHeader(9000, 9000), "more than 8192 on a side"},  // 324 MB decoded
      {"header cut short", pngHeader(16, 16).substr(0, 20), "a chunk longer than the file"},
      {"header without pixels", pngHeader(16, 16), "cannot read image"},
      {"a chunk claiming 1.8 GB (found by the fuzzer)",
       pngHeader(16, 16) + std::string("\x6b\x01\0\0IDAT", 8) + "xxxxxx", "a chunk longer than the file"},
      {"greyscale map of no pixels (found by the fuzzer)", "P5\x0c", "not a PNG file"},
      {"16-bit greyscale map cut short (found by the fuzzer)",
       "P5224\x0c"
       "25\x0c"
       "2523\xff",
       "not a PNG file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("image.png", c.bytes);
    std::string error;
    EXPECT_FALSE(Sprite::load(dir.str() + "/image.png", error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.png").c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(Sprite::load(dir.str() + "/fifo.png", error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  std::string good;
  EXPECT_TRUE(Sprite::load(KL_SOURCE_DIR "/content/sprites/button.png", good)) << good;
}

}  // namespace
}  // namespace kl
