#pragma once

#include <cstdint>
#include <vector>

namespace kl {

/// One level of an RGBA8 image's mipmap chain: rows top to bottom, 4 bytes a pixel.
struct MipLevel {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

/// The next smaller level of `level` (each side halved, at least 1): every pixel is the
/// rounded mean of the 2x2 (or 2x1, 1x2 at an odd or single edge) pixels it covers. Made on
/// the CPU so that a texture's chain is ready with its upload: the GPU's own mipmap pass costs
/// a shader compile on software GL before the first frame.
MipLevel halveLevel(const std::uint8_t* pixels, int width, int height);

}  // namespace kl
