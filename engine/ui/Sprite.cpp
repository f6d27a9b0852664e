#include "engine/ui/Sprite.h"

#include "engine/content/ContentPrefetch.h"
#include "engine/content/Json.h"

#include <stb_image.h>

#include <cstring>

namespace kl {

Sprite::Sprite(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

std::optional<Decoded> decode(const std::string& file, std::string& error) {
  std::string why;
  const std::optional<std::string> bytes = readTextFile(file, &why, Sprite::kMaxFileBytes);
  if (!bytes) {
    error = "cannot read image " + file + ": " + why;
    return std::nullopt;
  }
  // Sprites are PNG files. Only PNG reaches the decoder: the library's readers of the other
  // formats trust their headers (a 16-bit greyscale map read past its end, found by the fuzzer).
  static constexpr char kPng[] = "\x89PNG\r\n\x1a\n";
  if (bytes->compare(0, sizeof kPng - 1, kPng) != 0) {
    error = "image " + file + " is not a PNG file";
    return std::nullopt;
  }
  // Every chunk must lie inside the file: the decoder reserves what a chunk's length claims
  // before it reads, so a few bytes could otherwise ask for gigabytes (found by the fuzzer).
  for (std::size_t at = sizeof kPng - 1; at < bytes->size();) {
    if (bytes->size() - at < 12) break;  // a cut tail: the decoder reports it
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data()) + at;
    const std::size_t length = (std::size_t(p[0]) << 24) | (std::size_t(p[1]) << 16) | (std::size_t(p[2]) << 8) | p[3];
    if (length > bytes->size() - at - 12) {
      error = "image " + file + " has a chunk longer than the file";
      return std::nullopt;
    }
    at += 12 + length;
  }
  const auto* in = reinterpret_cast<const stbi_uc*>(bytes->data());
  const int size = static_cast<int>(bytes->size());
  int w = 0, h = 0, channels = 0;
  // The header first: a small file may claim a picture of gigabytes.
  if (stbi_info_from_memory(in, size, &w, &h, &channels) && (w > Sprite::kMaxSide || h > Sprite::kMaxSide)) {
    error = "image " + file + " is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
            std::to_string(Sprite::kMaxSide) + " on a side";
    return std::nullopt;
  }
  stbi_uc* data = stbi_load_from_memory(in, size, &w, &h, &channels, 4);
  if (!data) {
    const char* reason = stbi_failure_reason();
    error = "cannot read image " + file + ": " + (reason ? reason : "unknown error");
    return std::nullopt;
  }
  if (w <= 0 || h <= 0) {  // a netpbm header may declare a picture of no pixels
    stbi_image_free(data);
    error = "image " + file + " has no pixels";
    return std::nullopt;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::memcpy(pixels.data(), data, pixels.size());
  stbi_image_free(data);
  return Decoded{w, h, std::move(pixels)};
}

}  // namespace

std::any Sprite::prepare(const std::string& file) {
  std::string error;
  std::optional<Decoded> d = decode(file, error);
  return d ? std::any(std::move(*d)) : std::any();
}

std::unique_ptr<Sprite> Sprite::load(const std::string& file, std::string& error) {
  std::any ready = prefetch::take(file);
  std::optional<Decoded> d;
  if (auto* p = std::any_cast<Decoded>(&ready))
    d = std::move(*p);
  else
    d = decode(file, error);
  if (!d) return nullptr;
  auto sprite = std::make_unique<Sprite>(d->width, d->height, std::move(d->pixels));
  sprite->setPath(file);
  return sprite;
}

std::unique_ptr<Resource> Sprite::loadResource(const std::string& file, std::string& error) {
  return load(file, error);
}

}  // namespace kl
