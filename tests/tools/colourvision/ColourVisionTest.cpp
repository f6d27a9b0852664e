// The colour-vision simulation and the colour distance the palette checks rest on.

#include "tools/colourvision/ColourVision.h"

#include <gtest/gtest.h>

namespace {

using colourvision::Deficiency;
using colourvision::Lab;
using colourvision::Rgb;

// Reference pairs from Sharma, Wu and Dalal's CIEDE2000 test data (pairs 1, 7, 17, 18, 25):
// the hue rotation term, a neutral pair, large differences and a near-neutral one.
TEST(ColourVision, DeltaE2000MatchesThePublishedTestPairs) {
  const struct {
    Lab a, b;
    double expected;
  } cases[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 0, 0}, {50, -1, 2}, 2.3669},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(colourvision::deltaE2000(c.a, c.b), c.expected, 1e-4);
    EXPECT_NEAR(colourvision::deltaE2000(c.b, c.a), c.expected, 1e-4) << "symmetric";
  }
}

TEST(ColourVision, LabOfKnownColours) {
  const Lab white = colourvision::toLab({255, 255, 255});
  EXPECT_NEAR(white.L, 100, 0.01);
  EXPECT_NEAR(white.a, 0, 0.01);
  EXPECT_NEAR(white.b, 0, 0.01);
  const Lab red = colourvision::toLab({255, 0, 0});  // sRGB red: L 53.24, a 80.09, b 67.20
  EXPECT_NEAR(red.L, 53.24, 0.05);
  EXPECT_NEAR(red.a, 80.09, 0.05);
  EXPECT_NEAR(red.b, 67.20, 0.05);
}

// Greys stay grey for every kind (each matrix row sums to 1); the colours each kind confuses
// fall together, and those it keeps apart stay apart.
TEST(ColourVision, EachDeficiencyMergesTheColoursItConfuses) {
  for (Deficiency d : colourvision::kDeficiencies)
    for (std::uint8_t v : {0, 64, 128, 200, 255}) {
      const Rgb s = colourvision::simulate({v, v, v}, d);
      EXPECT_NEAR(s.r, v, 1) << colourvision::name(d);
      EXPECT_NEAR(s.g, v, 1) << colourvision::name(d);
      EXPECT_NEAR(s.b, v, 1) << colourvision::name(d);
    }
  const Rgb red{200, 60, 50}, green{80, 150, 60}, blue{60, 110, 200}, teal{60, 170, 160};
  using colourvision::seenApart;
  EXPECT_GT(seenApart(red, green, Deficiency::None), 50);
  EXPECT_LT(seenApart(red, green, Deficiency::Deuteranopia), 15);
  EXPECT_LT(seenApart(red, green, Deficiency::Protanopia), 25);
  EXPECT_GT(seenApart(red, green, Deficiency::Tritanopia), 40);
  EXPECT_GT(seenApart(blue, teal, Deficiency::Deuteranopia), seenApart(blue, teal, Deficiency::Tritanopia));
  EXPECT_EQ(colourvision::simulate(red, Deficiency::None), red);
}

TEST(ColourVision, PixelsAreSimulatedInPlaceAndAlphaIsKept) {
  std::uint8_t rgba[] = {200, 60, 50, 7, 255, 255, 255, 9};
  colourvision::simulatePixels(rgba, 2, 4, Deficiency::Protanopia);
  const Rgb first = colourvision::simulate({200, 60, 50}, Deficiency::Protanopia);
  EXPECT_EQ((Rgb{rgba[0], rgba[1], rgba[2]}), first);
  EXPECT_EQ(rgba[3], 7);
  EXPECT_EQ(rgba[7], 9);
  EXPECT_NEAR(rgba[4], 255, 1);
}

}  // namespace
