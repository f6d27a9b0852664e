#include "engine/render/GlyphAtlas.h"

#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

namespace kl {

namespace {
constexpr int kPadding = 1;
}

struct GlyphAtlas::FontInfo {
  stbtt_fontinfo info{};
  bool ok = false;
};

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
  return std::hash<const void*>()(k.font) ^ (std::size_t(k.codepoint) * 0x9E3779B97F4A7C15ull) ^
         (std::size_t(k.pixelSize) << 40);
}

GlyphAtlas::GlyphAtlas(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size, 0) {}
GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::beginFrame() {
  if (!full_) return;
  std::fill(pixels_.begin(), pixels_.end(), 0);
  glyphs_.clear();
  shelves_.clear();
  nextShelfY_ = 0;
  full_ = false;
  dirty_ = true;
  ++resets_;
}

GlyphAtlas::FontInfo* GlyphAtlas::info(const Font& font) {
  auto& slot = fonts_[&font];
  if (!slot) {
    slot = std::make_unique<FontInfo>();
    const std::vector<unsigned char>& bytes = font.bytes();
    slot->ok =
        !bytes.empty() && stbtt_InitFont(&slot->info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0));
  }
  return slot->ok ? slot.get() : nullptr;
}

bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  // The first shelf that is tall enough (and not more than a third taller: short glyphs on
  // tall shelves waste the room) with space left; else a new shelf.
  for (Shelf& s : shelves_) {
    if (h <= s.height && h * 4 >= s.height * 3 - 4 && s.x + w <= size_) {
      x = s.x;
      y = s.y;
      s.x += w + kPadding;
      return true;
    }
  }
  if (nextShelfY_ + h > size_ || w > size_) return false;
  shelves_.push_back({nextShelfY_, h, w + kPadding});
  x = 0;
  y = nextShelfY_;
  nextShelfY_ += h + kPadding;
  return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::glyph(const Font& font, char32_t codepoint, int pixelSize) {
  const Key key{&font, codepoint, pixelSize};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  if (missing_.count(key)) return nullptr;
  FontInfo* fi = info(font);
  const int index = fi ? stbtt_FindGlyphIndex(&fi->info, static_cast<int>(codepoint)) : 0;
  if (index == 0) {
    // Never the font's "missing" box: a letter the font lacks is left out.
    missing_[key] = true;
    return nullptr;
  }
  if (full_) return nullptr;
  const float scale = stbtt_ScaleForMappingEmToPixels(&fi->info, float(pixelSize));
  // The bitmap is sized from the outline itself, with a pixel to spare on every side: stb's own
  // box is the one written in the glyph's header, which a damaged font may get wrong, and its
  // rasteriser asserts when an outline reaches above the top row of its bitmap.
  stbtt_vertex* vertices = nullptr;
  const int count = stbtt_GetGlyphShape(&fi->info, index, &vertices);
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  auto add = [&, first = true](float x, float y) mutable {
    if (first) minX = maxX = x, minY = maxY = y, first = false;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  };
  for (int i = 0; i < count; ++i) {
    const stbtt_vertex& v = vertices[i];
    add(v.x, v.y);
    if (v.type == STBTT_vcurve) add(v.cx, v.cy);  // a curve stays inside its control points
  }
  Glyph g;
  const int x0 = static_cast<int>(std::floor(minX * scale)) - 1, x1 = static_cast<int>(std::ceil(maxX * scale)) + 1;
  const int y0 = static_cast<int>(std::floor(-maxY * scale)) - 1, y1 = static_cast<int>(std::ceil(-minY * scale)) + 1;
  const int w = x1 - x0, h = y1 - y0;
  if (count > 0 && (w > size_ || h > size_)) {
    stbtt_FreeShape(&fi->info, vertices);
    missing_[key] = true;  // can never fit: left out rather than emptying the atlas every frame
    return nullptr;
  }
  if (count > 0) {
    int x = 0, y = 0;
    if (!place(w, h, x, y)) {
      stbtt_FreeShape(&fi->info, vertices);
      full_ = true;
      return nullptr;
    }
    stbtt__bitmap bitmap{w, h, size_, &pixels_[static_cast<std::size_t>(y) * size_ + x]};
    stbtt_Rasterize(&bitmap, 0.35f, vertices, count, scale, scale, 0.f, 0.f, x0, y0, 1, nullptr);
    dirty_ = true;
    const float inv = 1.f / float(size_);
    g.uvMin = Vec2(float(x), float(y)) * inv;
    g.uvMax = Vec2(float(x + w), float(y + h)) * inv;
    // The box is y down from the baseline: the bitmap's bottom row is at -y1.
    g.offset = Vec2(float(x0), float(-y1));
    g.size = Vec2(float(w), float(h));
  }
  stbtt_FreeShape(&fi->info, vertices);
  return &glyphs_.emplace(key, g).first->second;
}

}  // namespace kl
