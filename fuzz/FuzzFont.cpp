// Fuzzes the font reader: a font that loads must answer every query the interface and the glyph
// atlas make (metrics, advances, kerning, glyph bitmaps) without reading outside it.
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/Font.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto font = kl::Font::fromBytes(std::vector<unsigned char>(data, data + size), error);
  if (!font) return 0;
  const char32_t probe[] = {0, 'A', 'V', 'a', ' ', 0xC5, 0x130, 0x11E, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  for (char32_t c : probe)
    for (char32_t n : probe) {
      (void)font->advance(c, n);
      (void)font->hasGlyph(c);
    }
  kl::GlyphAtlas atlas(256);
  for (int pixels : {12, 48})
    for (char32_t c : probe) (void)atlas.glyph(*font, c, pixels);
  return 0;
}
