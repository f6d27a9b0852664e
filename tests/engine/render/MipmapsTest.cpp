#include "engine/render/Mipmaps.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

// A width x height image whose pixel (x, y) has the channels f(x, y) + 0, 1, 2, 3.
std::vector<std::uint8_t> image(int width, int height, int (*f)(int, int)) {
  std::vector<std::uint8_t> p;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) p.push_back(static_cast<std::uint8_t>(f(x, y) + c));
  return p;
}

TEST(MipmapsTest, EachPixelIsTheMeanOfTheBlockItCovers) {
  struct Case {
    int width, height, wantWidth, wantHeight;
    std::vector<int> want;  // channel 0 of each pixel; channel c is c more
  };
  // Pixel (x, y) is x * 40 + y * 8. Odd sides drop their last column or row; a side of 1 stays.
  const Case cases[] = {
      {4, 2, 2, 1, {24, 104}}, {5, 3, 2, 1, {24, 104}}, {1, 4, 1, 2, {4, 20}},
      {4, 1, 2, 1, {20, 100}}, {1, 1, 1, 1, {0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height));
    const auto src = image(k.width, k.height, [](int x, int y) { return x * 40 + y * 8; });
    const MipLevel m = halveLevel(src.data(), k.width, k.height);
    ASSERT_EQ(m.width, k.wantWidth);
    ASSERT_EQ(m.height, k.wantHeight);
    std::vector<std::uint8_t> want;
    for (int v : k.want)
      for (int c = 0; c < 4; ++c) want.push_back(static_cast<std::uint8_t>(v + c));
    EXPECT_EQ(m.pixels, want);
  }
}

TEST(MipmapsTest, RoundsHalvesUpAndKeepsFullWhite) {
  const std::uint8_t twoByOne[8] = {0, 255, 10, 255, 1, 255, 11, 255};
  const MipLevel m = halveLevel(twoByOne, 2, 1);
  EXPECT_EQ(m.pixels, (std::vector<std::uint8_t>{1, 255, 11, 255}));  // 0.5 -> 1, 10.5 -> 11
}

}  // namespace
}  // namespace kl
