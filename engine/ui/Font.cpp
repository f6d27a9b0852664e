/*
 * Loads TrueType files and answers metric queries through stb_truetype. Bytes reach the parser by
 * two routes: load() takes what prepare() has already read and checked, or else reads the file
 * itself and goes through fromBytes(), which runs the check. Both meet in fromCheckedBytes(),
 * which initialises the parser and reads the vertical metrics. Glyph advances are looked up on
 * first use and cached per character.
 */
#include "engine/ui/Font.h"

#include "engine/content/ContentPrefetch.h"
#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/ui/TrueTypeCheck.h"

#include <stb_truetype.h>

namespace kl {

struct Font::Impl {
  stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::fromBytes(std::vector<unsigned char> bytes, std::string& error) {
  // stb_truetype reads the tables without bounds checks: the whole file is checked first.
  if (std::string why = checkTrueType(bytes.data(), bytes.size()); !why.empty()) {
    error = "not a usable TrueType font: " + why;
    return nullptr;
  }
  return fromCheckedBytes(std::move(bytes), error);
}

// The caller must have run checkTrueType on these bytes; nothing here repeats it.
std::unique_ptr<Font> Font::fromCheckedBytes(std::vector<unsigned char> bytes, std::string& error) {
  auto font = std::make_unique<Font>();
  // The bytes move into the font before parsing because stbtt_fontinfo keeps a pointer to them.
  // They must stay in place and unchanged for the font's lifetime.
  font->bytes_ = std::move(bytes);
  const unsigned char* data = font->bytes_.data();
  const int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&font->impl_->info, data, offset)) {
    error = "not a TrueType font";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&font->impl_->info, &font->ascent_, &font->descent_, &font->lineGap_);
  return font;
}

namespace {

// A distinct type for the std::any, so load() recognises a prepared result and knows the check has
// been done.
struct CheckedBytes {
  std::vector<unsigned char> bytes;
};

}  // namespace

// Failures give an empty any without a message; load() then reads the file itself and reports the
// reason.
std::any Font::prepare(const std::string& file) {
  const std::optional<std::string> text = readTextFile(file, nullptr, kMaxFileBytes);
  if (!text) return {};
  CheckedBytes checked{std::vector<unsigned char>(text->begin(), text->end())};
  if (!checkTrueType(checked.bytes.data(), checked.bytes.size()).empty()) return {};
  return checked;
}

std::unique_ptr<Font> Font::load(const std::string& file, std::string& error) {
  std::string why;
  std::unique_ptr<Font> font;
  std::any ready = prefetch::take(file);
  // The pointer form of any_cast gives nullptr for an empty any or another type, which leads to
  // the direct read.
  if (auto* checked = std::any_cast<CheckedBytes>(&ready)) {
    font = fromCheckedBytes(std::move(checked->bytes), why);
  } else {
    const std::optional<std::string> text = readTextFile(file, &why, kMaxFileBytes);
    if (!text) {
      error = "cannot read font " + file + ": " + why;
      return nullptr;
    }
    font = fromBytes(std::vector<unsigned char>(text->begin(), text->end()), why);
  }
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
  // Loaded once, at the first call. A failure is remembered too, so the message appears once and a
  // file set later has no effect.
  static const std::unique_ptr<Font> font = [] {
    std::string error;
    auto f = load(fallbackFile(), error);
    if (!f) diagnostic("labels without a font cannot be measured: " + error);
    return f;
  }();
  return font.get();
}

float Font::scaleForSize(float size) const { return stbtt_ScaleForMappingEmToPixels(&impl_->info, size); }

// The cache holds the plain advance only, since kerning depends on the following character and is
// added per call.
float Font::advance(char32_t c, char32_t next) const {
  auto it = advances_.find(c);
  if (it == advances_.end()) {
    int adv = 0, bearing = 0;
    // A character map may name glyphs past the metrics table: those read as the missing glyph.
    int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c));
    if (glyph < 0 || glyph >= impl_->info.numGlyphs) glyph = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &adv, &bearing);
    it = advances_.emplace(c, adv).first;
  }
  float a = static_cast<float>(it->second);
  if (next)
    a += static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(c), static_cast<int>(next)));
  return a;
}

// Index 0 is the missing glyph, so it means the font has no shape for the character.
bool Font::hasGlyph(char32_t c) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) != 0; }

}  // namespace kl
