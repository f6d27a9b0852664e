/*
 * Both jobs here, simulating a deficiency and measuring a colour difference, start by turning sRGB
 * bytes into linear light through one shared table. Simulation mixes the three channels with a
 * matrix and encodes back to bytes, while the Lab conversion goes on through XYZ. seenApart chains
 * them, so the distance is taken between simulated colours already rounded to 8 bits. The table is
 * built on first use, so no call has to come before another.
 */
#include "tools/colourvision/ColourVision.h"

#include <algorithm>
#include <cmath>

namespace colourvision {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado et al. 2009, Table 1 at severity 1.0.
constexpr Matrix kProtanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

// Null means no matrix applies, and the caller must then leave the colour as it is.
const Matrix* matrixOf(Deficiency d) {
  switch (d) {
    case Deficiency::Protanopia:
      return &kProtanopia;
    case Deficiency::Deuteranopia:
      return &kDeuteranopia;
    case Deficiency::Tritanopia:
      return &kTritanopia;
    case Deficiency::None:
      break;
  }
  return nullptr;
}

double decode(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A table for decoding, since pictures decode millions of values.
const std::array<double, 256>& decodeTable() {
  // A local static is initialised once, even with several threads calling. Its 256 entries cover
  // every byte value, so indexing by a channel needs no range check.
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = decode(static_cast<std::uint8_t>(i));
    return t;
  }();
  return table;
}

// The clamp matters because matrix results can leave 0..1: pure red under tritanopia gives
// 1.255528 for red and -0.078411 for green. Unclamped, that red would encode to 282 and wrap to 26
// in a byte; clamped, it is 255.
std::uint8_t encode(double linear) {
  const double c = std::clamp(linear, 0.0, 1.0);
  const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(s * 255.0));
}

constexpr double kPi = 3.14159265358979323846;
double degrees(double radians) { return radians * 180.0 / kPi; }
double radians(double degrees) { return degrees * kPi / 180.0; }

}  // namespace

std::string_view name(Deficiency d) {
  switch (d) {
    case Deficiency::Protanopia:
      return "protanopia";
    case Deficiency::Deuteranopia:
      return "deuteranopia";
    case Deficiency::Tritanopia:
      return "tritanopia";
    case Deficiency::None:
      break;
  }
  return "normal";
}

Rgb simulate(Rgb c, Deficiency d) {
  const Matrix* m = matrixOf(d);
  if (!m) return c;
  const auto& t = decodeTable();
  const double in[3] = {t[c.r], t[c.g], t[c.b]};
  std::uint8_t out[3];
  for (int i = 0; i < 3; ++i) {
    const auto& row = (*m)[static_cast<std::size_t>(i)];
    out[i] = encode(row[0] * in[0] + row[1] * in[1] + row[2] * in[2]);
  }
  return {out[0], out[1], out[2]};
}

void simulatePixels(std::uint8_t* pixels, std::size_t pixelCount, int channels, Deficiency d) {
  for (std::size_t i = 0; i < pixelCount; ++i) {
    // The channel count is the stride, so it must be at least 3 and pixels must be packed without
    // row padding.
    std::uint8_t* p = pixels + i * static_cast<std::size_t>(channels);
    const Rgb s = simulate({p[0], p[1], p[2]}, d);
    p[0] = s.r;
    p[1] = s.g;
    p[2] = s.b;
  }
}

Lab toLab(Rgb c) {
  const auto& t = decodeTable();
  const double r = t[c.r], g = t[c.g], b = t[c.b];
  // sRGB to XYZ (D65), then relative to the D65 white.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  // The straight line replaces the cube root near zero, where its slope is unbounded. Both give
  // 6/29 at the threshold, and black comes out as L = 0.
  auto f = [](double v) { return v > 216.0 / 24389.0 ? std::cbrt(v) : (24389.0 / 27.0 * v + 16.0) / 116.0; };
  const double fx = f(x), fy = f(y), fz = f(z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Sharma, Wu and Dalal, "The CIEDE2000 Color-Difference Formula" (2005), with kL = kC = kH = 1.
double deltaE2000(Lab x, Lab y) {
  const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
  const double cMean = (c1 + c2) / 2.0;
  const double c7 = std::pow(cMean, 7.0);
  // Greys get g = 0.5, stretching a by 1.5; the stretch fades as chroma grows.
  const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * x.a, a2 = (1.0 + g) * y.a;
  const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
  auto hue = [](double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = degrees(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
  };
  const double hp1 = hue(x.b, a1), hp2 = hue(y.b, a2);
  const double dL = y.L - x.L, dC = cp2 - cp1;
  double dh = 0.0;
  // A grey has no hue, so its hue difference stays 0. Otherwise take the short way round: 350 to
  // 10 gives -340, then 20.
  if (cp1 * cp2 != 0.0) {
    dh = hp2 - hp1;
    if (dh > 180.0) dh -= 360.0;
    if (dh < -180.0) dh += 360.0;
  }
  const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2.0));
  const double lMean = (x.L + y.L) / 2.0, cpMean = (cp1 + cp2) / 2.0;
  double hMean = hp1 + hp2;
  // Hues 350 and 10 sum to 360 and average to 0, not 180. If one colour is grey its hue is 0, so
  // the undivided sum is already the other's hue.
  if (cp1 * cp2 != 0.0) {
    if (std::abs(hp1 - hp2) <= 180.0)
      hMean /= 2.0;
    else
      hMean = hMean < 360.0 ? (hMean + 360.0) / 2.0 : (hMean - 360.0) / 2.0;
  }
  const double t = 1.0 - 0.17 * std::cos(radians(hMean - 30.0)) + 0.24 * std::cos(radians(2.0 * hMean)) +
                   0.32 * std::cos(radians(3.0 * hMean + 6.0)) - 0.20 * std::cos(radians(4.0 * hMean - 63.0));
  const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
  const double cp7 = std::pow(cpMean, 7.0);
  const double rc = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
  const double l50 = (lMean - 50.0) * (lMean - 50.0);
  const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  const double sc = 1.0 + 0.045 * cpMean;
  const double sh = 1.0 + 0.015 * cpMean * t;
  // Couples chroma and hue differences around hue 275, where dTheta peaks at 30; 25 degrees away
  // it is about 11.
  const double rt = -std::sin(radians(2.0 * dTheta)) * rc;
  const double l = dL / sl, c = dC / sc, h = dH / sh;
  return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

double seenApart(Rgb x, Rgb y, Deficiency d) { return deltaE2000(toLab(simulate(x, d)), toLab(simulate(y, d))); }

}  // namespace colourvision
