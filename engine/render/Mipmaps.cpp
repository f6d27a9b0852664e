#include "engine/render/Mipmaps.h"

#include <algorithm>
#include <cstddef>

namespace kl {

MipLevel halveLevel(const std::uint8_t* pixels, int width, int height) {
  MipLevel out;
  out.width = std::max(1, width / 2);
  out.height = std::max(1, height / 2);
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  // A side of 1 stays 1: its pixel counts once; an odd side drops its last column or row, as
  // halving a level does in GL.
  const int sx = width > 1 ? 2 : 1, sy = height > 1 ? 2 : 1;
  const unsigned count = static_cast<unsigned>(sx * sy);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 4; ++c) {
        unsigned sum = 0;
        for (int dy = 0; dy < sy; ++dy)
          for (int dx = 0; dx < sx; ++dx)
            sum += pixels[static_cast<std::size_t>(y * sy + dy) * rowBytes + static_cast<std::size_t>(x * sx + dx) * 4 +
                          static_cast<std::size_t>(c)];
        out.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) *
                       4 +
                   static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + count / 2) / count);
      }
  return out;
}

}  // namespace kl
