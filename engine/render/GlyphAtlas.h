#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kl {

class Font;

/// Rasterised glyphs of every font and size a frame uses, packed into one square 8-bit
/// coverage image that the renderer keeps as a texture. Each glyph's bitmap is sized from the
/// glyph's own box (so the accents of Ğ İ Ö Ü and the cedillas of Ç Ş are never cut), packed
/// on shelves with a pixel of padding. When a glyph no longer fits, it is refused for this
/// frame and the atlas is emptied at the next beginFrame(): glyphs handed out during a frame
/// stay valid until the frame ends.
class GlyphAtlas {
 public:
  struct Glyph {
    Vec2 uvMin{0.f}, uvMax{0.f};  // texture coordinates, v down (row 0 is v = 0)
    Vec2 offset{0.f};             // bitmap's lower-left corner from the pen, pixels, y up
    Vec2 size{0.f};               // bitmap size in pixels (0 for blanks such as the space)
  };

  explicit GlyphAtlas(int size = 1024);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  /// Empties the atlas if the last frame ran out of room.
  void beginFrame();
  /// The glyph of `codepoint` at `pixelSize` (em size in pixels), rasterised on first use;
  /// nullptr when the font has no such glyph or the atlas is full for this frame.
  const Glyph* glyph(const Font& font, char32_t codepoint, int pixelSize);

  int size() const { return size_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  /// True when pixels changed since the last markUploaded().
  bool dirty() const { return dirty_; }
  void markUploaded() { dirty_ = false; }
  /// How many times the atlas was emptied (for tests and statistics).
  int resets() const { return resets_; }
  std::size_t glyphCount() const { return glyphs_.size(); }

 private:
  struct Key {
    const Font* font;
    char32_t codepoint;
    int pixelSize;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Shelf {
    int y, height, x;
  };
  struct FontInfo;
  bool place(int w, int h, int& x, int& y);
  FontInfo* info(const Font& font);

  int size_;
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<Key, Glyph, KeyHash> glyphs_;
  std::unordered_map<Key, bool, KeyHash> missing_;
  std::unordered_map<const Font*, std::unique_ptr<FontInfo>> fonts_;
  std::vector<Shelf> shelves_;
  int nextShelfY_ = 0;
  bool full_ = false;
  bool dirty_ = false;
  int resets_ = 0;
};

}  // namespace kl
