// xgrab: writes what an X window shows as a PNG, for the e2e tests that check the picture a
// player sees (the game's own screenshots read its frame buffer, not the window).
//   xgrab WINDOW_ID FILE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The position of a mask's lowest set bit and its width: where a channel sits in a pixel.
void channel(unsigned long mask, int& shift, int& bits) {
  shift = bits = 0;
  if (!mask) return;
  while (!(mask & 1)) mask >>= 1, ++shift;
  while (mask & 1) mask >>= 1, ++bits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xgrab WINDOW_ID FILE\n");
    return 2;
  }
  char* end = nullptr;
  const Window window = std::strtoul(argv[1], &end, 0);
  if (!end || *end) {
    std::fprintf(stderr, "xgrab: '%s' is not a window id\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xgrab: no X display\n");
    return 1;
  }
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) {
    std::fprintf(stderr, "xgrab: no window %s\n", argv[1]);
    return 1;
  }
  XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "xgrab: cannot read window %s\n", argv[1]);
    return 1;
  }
  int shifts[3], bits[3];
  channel(image->red_mask, shifts[0], bits[0]);
  channel(image->green_mask, shifts[1], bits[1]);
  channel(image->blue_mask, shifts[2], bits[2]);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(a.width) * a.height * 3);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      for (int c = 0; c < 3; ++c) {
        const unsigned long v = (p >> shifts[c]) & ((1ul << bits[c]) - 1);
        rgb[(static_cast<std::size_t>(y) * a.width + x) * 3 + c] =
            static_cast<unsigned char>(bits[c] ? v * 255 / ((1ul << bits[c]) - 1) : 0);
      }
    }
  XDestroyImage(image);
  XCloseDisplay(display);
  if (!stbi_write_png(argv[2], a.width, a.height, 3, rgb.data(), a.width * 3)) {
    std::fprintf(stderr, "xgrab: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}
