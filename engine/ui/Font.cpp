#include "engine/ui/Font.h"

#include "engine/core/Log.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace kl {

struct Font::Impl {
  stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::fromBytes(std::vector<unsigned char> bytes, std::string& error) {
  auto font = std::make_unique<Font>();
  font->bytes_ = std::move(bytes);
  const unsigned char* data = font->bytes_.data();
  // stb_truetype reads the tables without bounds checks: insist on a plausible header first.
  if (font->bytes_.size() < 12) {
    error = "not a TrueType font (too short)";
    return nullptr;
  }
  const int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&font->impl_->info, data, offset)) {
    error = "not a TrueType font";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&font->impl_->info, &font->ascent_, &font->descent_, &font->lineGap_);
  return font;
}

std::unique_ptr<Font> Font::load(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open font " + file;
    return nullptr;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  auto font = fromBytes(std::move(bytes), why);
  if (!font) {
    error = file + ": " + why;
    return nullptr;
  }
  font->setPath(file);
  return font;
}

std::unique_ptr<Resource> Font::loadResource(const std::string& file, std::string& error) { return load(file, error); }

namespace {
std::string& fallbackFile() {
  static std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return file;
}
}  // namespace

void Font::setFallbackFile(std::string file) { fallbackFile() = std::move(file); }

const Font* Font::fallback() {
  static const std::unique_ptr<Font> font = [] {
    std::string error;
    auto f = load(fallbackFile(), error);
    if (!f) diagnostic("labels without a font cannot be measured: " + error);
    return f;
  }();
  return font.get();
}

float Font::scaleForSize(float size) const { return stbtt_ScaleForMappingEmToPixels(&impl_->info, size); }

float Font::advance(char32_t c, char32_t next) const {
  auto it = advances_.find(c);
  if (it == advances_.end()) {
    int adv = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(c), &adv, &bearing);
    it = advances_.emplace(c, adv).first;
  }
  float a = static_cast<float>(it->second);
  if (next)
    a += static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(c), static_cast<int>(next)));
  return a;
}

bool Font::hasGlyph(char32_t c) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) != 0; }

}  // namespace kl
