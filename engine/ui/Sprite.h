#pragma once

#include "engine/core/Resource.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kl {

/// A picture for images: a PNG file decoded to 8-bit RGBA rows (bottom row last, as the file
/// stores them). The renderer uploads the pixels; the interface only needs the pixel size
/// (native size of an image).
class Sprite : public Resource {
 public:
  static constexpr const char* kResourceKind = "sprite";

  Sprite() = default;
  /// A sprite made in code; `rgba` may be empty (size only) or hold width*height*4 bytes.
  Sprite(int width, int height, std::vector<std::uint8_t> rgba = {});

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  /// Decodes a PNG (or any format stb_image reads); nullptr with `error` set on failure.
  /// Image files past these bounds are refused before they are decoded.
  static constexpr std::size_t kMaxFileBytes = 16u << 20;
  static constexpr int kMaxSide = 8192;
  static std::unique_ptr<Sprite> load(const std::string& file, std::string& error);
  /// The resource loader registered for "sprite".
  static std::unique_ptr<Resource> loadResource(const std::string& file, std::string& error);
  /// The reading and decoding part of load() for the content prefetch (see ContentPrefetch.h):
  /// plain pixels, not a Sprite (an engine object made on the prefetch thread would take an
  /// identity there); empty when the file cannot be used. load() takes it.
  static std::any prepare(const std::string& file);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace kl
