#include "engine/ui/Sprite.h"

#include "engine/content/Json.h"

#include <stb_image.h>

#include <cstring>

namespace kl {

Sprite::Sprite(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

std::unique_ptr<Sprite> Sprite::load(const std::string& file, std::string& error) {
  std::string why;
  const std::optional<std::string> bytes = readTextFile(file, &why, kMaxFileBytes);
  if (!bytes) {
    error = "cannot read image " + file + ": " + why;
    return nullptr;
  }
  // Sprites are PNG files. Only PNG reaches the decoder: the library's readers of the other
  // formats trust their headers (a 16-bit greyscale map read past its end, found by the fuzzer).
  static constexpr char kPng[] = "\x89PNG\r\n\x1a\n";
  if (bytes->compare(0, sizeof kPng - 1, kPng) != 0) {
    error = "image " + file + " is not a PNG file";
    return nullptr;
  }
  const auto* in = reinterpret_cast<const stbi_uc*>(bytes->data());
  const int size = static_cast<int>(bytes->size());
  int w = 0, h = 0, channels = 0;
  // The header first: a small file may claim a picture of gigabytes.
  if (stbi_info_from_memory(in, size, &w, &h, &channels) && (w > kMaxSide || h > kMaxSide)) {
    error = "image " + file + " is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
            std::to_string(kMaxSide) + " on a side";
    return nullptr;
  }
  stbi_uc* data = stbi_load_from_memory(in, size, &w, &h, &channels, 4);
  if (!data) {
    const char* reason = stbi_failure_reason();
    error = "cannot read image " + file + ": " + (reason ? reason : "unknown error");
    return nullptr;
  }
  if (w <= 0 || h <= 0) {  // a netpbm header may declare a picture of no pixels
    stbi_image_free(data);
    error = "image " + file + " has no pixels";
    return nullptr;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::memcpy(pixels.data(), data, pixels.size());
  stbi_image_free(data);
  auto sprite = std::make_unique<Sprite>(w, h, std::move(pixels));
  sprite->setPath(file);
  return sprite;
}

std::unique_ptr<Resource> Sprite::loadResource(const std::string& file, std::string& error) {
  return load(file, error);
}

}  // namespace kl
