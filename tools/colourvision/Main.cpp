// colourvision: checks the game's colours against the three common colour-vision deficiencies.
//
//   colourvision simulate IN.png OUT_PREFIX   writes OUT_PREFIX-protanopia.png, -deuteranopia.png
//                                             and -tritanopia.png: the picture as each sees it
//   colourvision grid IN.png OUT.png          writes one picture of IN's size: IN at half size as
//                                             seen with normal vision (top left), protanopia
//                                             (top right), deuteranopia and tritanopia (below)
//   colourvision check PALETTE.json           prints, for each pair of roles the palette says
//                                             must stay apart, the CIEDE2000 distance in each
//                                             palette with normal vision and each deficiency;
//                                             exit 1 when a colour-blind pair falls below the
//                                             palette's `apartAtLeast`
#include "tools/colourvision/ColourVision.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

using colourvision::Deficiency;
using colourvision::Rgb;

namespace {

// Three commands share one pattern: read the input, run colours through the simulation in
// ColourVision.h and return the process exit code. The two picture commands load pixels as tightly
// packed RGB, copy them into byte strings and let simulatePixels rewrite a copy in place, so each
// view starts from unsimulated pixels. The palette command works on single colours instead, parsed
// from hex text and compared by seenApart. main only picks the command and passes its result on as
// the exit code.
int simulateFile(const std::string& in, const std::string& prefix) {
  int w = 0, h = 0, n = 0;
  // The final 3 makes stb deliver three bytes per pixel whatever the file holds; n receives the
  // file's own channel count and is not used for sizes. Every size and row stride below relies on
  // w * 3.
  unsigned char* pixels = stbi_load(in.c_str(), &w, &h, &n, 3);
  if (!pixels) {
    std::fprintf(stderr, "colourvision: cannot read %s: %s\n", in.c_str(), stbi_failure_reason());
    return 1;
  }
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::string copy(reinterpret_cast<char*>(pixels), count * 3);
  int status = 0;
  for (Deficiency d : colourvision::kDeficiencies) {
    std::string out(copy);
    colourvision::simulatePixels(reinterpret_cast<std::uint8_t*>(out.data()), count, 3, d);
    const std::string file = prefix + "-" + std::string(colourvision::name(d)) + ".png";
    if (!stbi_write_png(file.c_str(), w, h, 3, out.data(), w * 3)) {
      std::fprintf(stderr, "colourvision: cannot write %s\n", file.c_str());
      // A failed write is remembered but does not stop the loop, so the remaining deficiencies
      // still get their files.
      status = 1;
    } else {
      std::printf("%s\n", file.c_str());
    }
  }
  stbi_image_free(pixels);
  return status;
}

// The four views of a picture, each at half size (2x2 box filter), in one picture.
int gridFile(const std::string& in, const std::string& outFile) {
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(in.c_str(), &w, &h, &n, 3);
  if (!pixels) {
    std::fprintf(stderr, "colourvision: cannot read %s: %s\n", in.c_str(), stbi_failure_reason());
    return 1;
  }
  // Integer halving drops the last column or row of an odd-sized picture: a width of 5 gives hw =
  // 2 and a grid 4 pixels wide.
  const int hw = w / 2, hh = h / 2;
  std::string half(static_cast<std::size_t>(hw) * static_cast<std::size_t>(hh) * 3, '\0');
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < hw; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            sum += pixels[(static_cast<std::size_t>(2 * y + dy) * static_cast<std::size_t>(w) +
                           static_cast<std::size_t>(2 * x + dx)) *
                              3 +
                          static_cast<std::size_t>(c)];
        // Adding 2 before dividing by 4 rounds to nearest instead of down: a sum of 10 gives 3.
        // The largest sum, 4 * 255 = 1020, still gives 255, so the result fits a byte.
        half[(static_cast<std::size_t>(y) * static_cast<std::size_t>(hw) + static_cast<std::size_t>(x)) * 3 +
             static_cast<std::size_t>(c)] = static_cast<char>((sum + 2) / 4);
      }
  stbi_image_free(pixels);
  const int gw = hw * 2, gh = hh * 2;
  std::string grid(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh) * 3, '\0');
  const Deficiency views[4] = {Deficiency::None, Deficiency::Protanopia, Deficiency::Deuteranopia,
                               Deficiency::Tritanopia};
  for (int v = 0; v < 4; ++v) {
    std::string view(half);
    colourvision::simulatePixels(reinterpret_cast<std::uint8_t*>(view.data()),
                                 static_cast<std::size_t>(hw) * static_cast<std::size_t>(hh), 3, views[v]);
    // Views fill the grid row by row: v = 1 lands at (hw, 0), v = 2 at (0, hh) and v = 3 at (hw,
    // hh). The order of `views` therefore decides which quadrant each one gets.
    const int ox = (v % 2) * hw, oy = (v / 2) * hh;
    for (int y = 0; y < hh; ++y)
      grid.replace((static_cast<std::size_t>(oy + y) * static_cast<std::size_t>(gw) + static_cast<std::size_t>(ox)) * 3,
                   static_cast<std::size_t>(hw) * 3, view,
                   static_cast<std::size_t>(y) * static_cast<std::size_t>(hw) * 3, static_cast<std::size_t>(hw) * 3);
  }
  if (!stbi_write_png(outFile.c_str(), gw, gh, 3, grid.data(), gw * 3)) {
    std::fprintf(stderr, "colourvision: cannot write %s\n", outFile.c_str());
    return 1;
  }
  return 0;
}

bool parseHex(const std::string& s, Rgb& out) {
  // Seven characters are #rrggbb. Nine are accepted too, but the last two take no part in the
  // result.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  unsigned v[3];
  for (int i = 0; i < 3; ++i) {
    const std::string byte = s.substr(static_cast<std::size_t>(1 + 2 * i), 2);
    // Checked before std::stoul, which would otherwise accept a sign or a leading space and throw
    // on text without digits. For "#1b2430" the three pairs become 27, 36 and 48.
    if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    v[i] = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
  }
  out = {static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2])};
  return true;
}

int checkPalette(const std::string& file) {
  std::ifstream in(file);
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // test turns into exit code 2.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!in || j.is_discarded() || !j.is_object()) {
    std::fprintf(stderr, "colourvision: %s is not a JSON object\n", file.c_str());
    return 2;
  }
  std::map<std::string, std::pair<Rgb, Rgb>> roles;
  for (const auto& r : j.value("roles", nlohmann::json::array())) {
    Rgb s, c;
    if (!r.is_object() || !parseHex(r.value("standard", ""), s) || !parseHex(r.value("colourBlind", ""), c)) {
      std::fprintf(stderr, "colourvision: %s: a role without two #rrggbb colours: %s\n", file.c_str(),
                   r.dump().c_str());
      return 2;
    }
    // A role name that occurs twice keeps the colours of its last entry.
    roles[r.value("name", "")] = {s, c};
  }
  const double least = j.value("apartAtLeast", 10.0);
  int failures = 0;
  std::printf("%-34s %-8s %8s %8s %8s %8s\n", "pair", "palette", "normal", "protan", "deutan", "tritan");
  for (const auto& p : j.value("apart", nlohmann::json::array())) {
    const std::string a = p.value("a", ""), b = p.value("b", "");
    // This must come before the lookups below, because operator[] on a map would quietly add a
    // missing role with default colours.
    if (!roles.count(a) || !roles.count(b)) {
      std::fprintf(stderr, "colourvision: %s: pair %s / %s names a role it does not have\n", file.c_str(), a.c_str(),
                   b.c_str());
      return 2;
    }
    for (int palette = 0; palette < 2; ++palette) {
      const Rgb x = palette ? roles[a].second : roles[a].first, y = palette ? roles[b].second : roles[b].first;
      std::printf("%-34s %-8s %8.1f", (a + " / " + b).c_str(), palette ? "cb" : "standard",
                  colourvision::seenApart(x, y, Deficiency::None));
      for (Deficiency d : colourvision::kDeficiencies) {
        const double e = colourvision::seenApart(x, y, d);
        // Only the colour-blind palette (index 1) can fail; the standard one is printed for
        // comparison. A distance equal to `least` passes.
        const bool low = palette == 1 && e < least;
        // Counts once per deficiency, so one pair can add more than one failure.
        failures += low;
        // Seven columns plus the mark or a space make up the eight columns of the heading.
        std::printf(" %7.1f%s", e, low ? "!" : " ");
      }
      std::printf("\n");
    }
  }
  std::printf("colour-blind pairs below %.1f: %d\n", least, failures);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Each command needs its exact number of arguments; anything else prints the usage line and
  // returns 2.
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "simulate" && argc == 4) return simulateFile(argv[2], argv[3]);
  if (mode == "grid" && argc == 4) return gridFile(argv[2], argv[3]);
  if (mode == "check" && argc == 3) return checkPalette(argv[2]);
  std::fprintf(stderr, "usage: colourvision simulate IN.png OUT_PREFIX | grid IN.png OUT.png | check PALETTE.json\n");
  return 2;
}
