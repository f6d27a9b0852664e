// Turns a screenshot into a small picture for the documentation: scales it down by a whole
// factor (averaging each block of pixels) until it is at most MAX_WIDTH wide and writes a JPEG.
// Run by hand through tools/docshots.sh.
//   docshot IN.png OUT.jpg MAX_WIDTH
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: docshot IN.png OUT.jpg MAX_WIDTH\n");
    return 2;
  }
  const int maxWidth = std::atoi(argv[3]);
  int w = 0, h = 0, channels = 0;
  unsigned char* in = stbi_load(argv[1], &w, &h, &channels, 3);
  if (!in || maxWidth <= 0) {
    std::fprintf(stderr, "docshot: cannot read '%s'\n", argv[1]);
    return 1;
  }
  int k = 1;
  while (w / k > maxWidth) ++k;
  const int ow = w / k, oh = h / k;
  std::vector<unsigned char> out(static_cast<std::size_t>(ow) * oh * 3);
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < k; ++dy)
          for (int dx = 0; dx < k; ++dx) sum += in[(static_cast<std::size_t>(y * k + dy) * w + (x * k + dx)) * 3 + c];
        out[(static_cast<std::size_t>(y) * ow + x) * 3 + c] = static_cast<unsigned char>(sum / (k * k));
      }
  stbi_image_free(in);
  if (!stbi_write_jpg(argv[2], ow, oh, 3, out.data(), 82)) {
    std::fprintf(stderr, "docshot: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}
