#include "engine/ui/Sprite.h"

#include <stb_image.h>

#include <cstring>

namespace kl {

Sprite::Sprite(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

std::unique_ptr<Sprite> Sprite::load(const std::string& file, std::string& error) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = "cannot read image " + file + ": " + (why ? why : "unknown error");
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
