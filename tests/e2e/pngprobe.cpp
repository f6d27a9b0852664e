// pngprobe: reads pixels of a PNG for the e2e tests. Coordinates are screen pixels with the
// origin at the bottom left, y up, like the engine's screen points.
//   pngprobe FILE size                       -> "W H"
//   pngprobe FILE pixel X Y                  -> "R G B"
//   pngprobe FILE count X Y W H R G B TOL    -> how many pixels of the rectangle are within TOL
//                                               of (R, G, B) in every channel
//   pngprobe FILE bounds X Y W H R G B TOL   -> "X0 Y0 X1 Y1", the box around those pixels
//                                               (inclusive), or "none"
//   pngprobe FILE differ OTHER TOL           -> how many pixels differ from OTHER's (same size)
//                                               by more than TOL in some channel
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: pngprobe FILE size | pixel X Y | count|bounds X Y W H R G B TOL | differ OTHER TOL\n"
               "  (origin bottom left, y up)\n");
  return 2;
}

int number(const char* text, bool& ok) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end) ok = false;
  return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(argv[1], &w, &h, &channels, 3);
  if (!data) {
    std::fprintf(stderr, "pngprobe: cannot read '%s': %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  auto at = [&](int x, int y) { return data + (static_cast<std::size_t>(h - 1 - y) * w + x) * 3; };
  const std::string what = argv[2];
  bool ok = true;
  int result = 0;
  if (what == "size" && argc == 3) {
    std::printf("%d %d\n", w, h);
  } else if (what == "pixel" && argc == 5) {
    const int x = number(argv[3], ok), y = number(argv[4], ok);
    if (!ok || x < 0 || y < 0 || x >= w || y >= h) {
      std::fprintf(stderr, "pngprobe: pixel %s %s is outside the %dx%d image\n", argv[3], argv[4], w, h);
      result = 2;
    } else {
      const unsigned char* p = at(x, y);
      std::printf("%d %d %d\n", p[0], p[1], p[2]);
    }
  } else if ((what == "count" || what == "bounds") && argc == 11) {
    int v[8];
    for (int i = 0; i < 8; ++i) v[i] = number(argv[3 + i], ok);
    if (!ok) {
      result = usage();
    } else {
      int count = 0, x0 = w, y0 = h, x1 = -1, y1 = -1;
      for (int y = std::max(v[1], 0); y < std::min(v[1] + v[3], h); ++y)
        for (int x = std::max(v[0], 0); x < std::min(v[0] + v[2], w); ++x) {
          const unsigned char* p = at(x, y);
          if (std::abs(p[0] - v[4]) <= v[7] && std::abs(p[1] - v[5]) <= v[7] && std::abs(p[2] - v[6]) <= v[7]) {
            ++count;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
          }
        }
      if (what == "count")
        std::printf("%d\n", count);
      else if (count == 0)
        std::printf("none\n");
      else
        std::printf("%d %d %d %d\n", x0, y0, x1, y1);
    }
  } else if (what == "differ" && argc == 5) {
    const int tolerance = number(argv[4], ok);
    int ow = 0, oh = 0, oc = 0;
    unsigned char* other = ok ? stbi_load(argv[3], &ow, &oh, &oc, 3) : nullptr;
    if (!ok) {
      result = usage();
    } else if (!other || ow != w || oh != h) {
      std::fprintf(stderr, "pngprobe: '%s' is not a readable %dx%d image\n", argv[3], w, h);
      result = 1;
    } else {
      int count = 0;
      for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
        for (int c = 0; c < 3; ++c)
          if (std::abs(data[i * 3 + c] - other[i * 3 + c]) > tolerance) {
            ++count;
            break;
          }
      std::printf("%d\n", count);
    }
    stbi_image_free(other);
  } else {
    result = usage();
  }
  stbi_image_free(data);
  return result;
}
