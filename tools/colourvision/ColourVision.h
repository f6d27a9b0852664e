#pragma once

// What a picture or a colour looks like to a person with one of the three common kinds of
// dichromacy, and how far apart two colours are, so that the game's palettes can be checked.
//
// Design note. Simulation follows Machado, Oliveira and Fernandes, "A Physiologically-based
// Model for Simulation of Color Vision Deficiency" (IEEE TVCG 15(6), 2009): one 3x3 matrix per
// deficiency at severity 1.0 (protanopia, deuteranopia, tritanopia), applied to linear RGB
// (sRGB decoded, the matrix applied, clamped to 0..1 and encoded again). Distance is CIEDE2000
// over CIELAB (D65 white), the standard measure of how different two colours look: about 2 is
// a just-noticeable difference, 10 and more reads as a different colour at a glance.

#include <array>
#include <cstdint>
#include <string_view>

namespace colourvision {

enum class Deficiency { None, Protanopia, Deuteranopia, Tritanopia };
constexpr std::array<Deficiency, 3> kDeficiencies = {Deficiency::Protanopia, Deficiency::Deuteranopia,
                                                     Deficiency::Tritanopia};
/// "protanopia", "deuteranopia", "tritanopia" (and "normal" for None).
std::string_view name(Deficiency d);

/// An 8-bit sRGB colour.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

/// The colour as a person with `d` sees it (None: unchanged).
Rgb simulate(Rgb c, Deficiency d);
/// Simulates every pixel of an 8-bit RGB or RGBA buffer in place (alpha untouched).
void simulatePixels(std::uint8_t* pixels, std::size_t pixelCount, int channels, Deficiency d);

struct Lab {
  double L = 0, a = 0, b = 0;
};
Lab toLab(Rgb c);
/// CIEDE2000 colour difference.
double deltaE2000(Lab x, Lab y);
/// CIEDE2000 between two sRGB colours as seen with `d`.
double seenApart(Rgb x, Rgb y, Deficiency d);

}  // namespace colourvision
