// Fuzzes the font reader: a font that loads must answer every query the interface and the glyph
// atlas make (metrics, advances, kerning, glyph boxes and bitmaps) without reading outside it.
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto font = kl::Font::fromBytes(std::vector<unsigned char>(data, data + size), error);
  if (!font) return 0;
  const char32_t probe[] = {0, 'A', 'V', 'a', ' ', 0x130, 0x11E, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  for (char32_t c : probe)
    for (char32_t n : probe) {
      (void)font->advance(c, n);
      (void)font->hasGlyph(c);
    }
  // What the glyph atlas does with the same bytes.
  stbtt_fontinfo info{};
  const std::vector<unsigned char>& bytes = font->bytes();
  if (!stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) std::abort();
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, 24.f);
  unsigned char pixels[64 * 64];
  for (char32_t c : probe) {
    const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&info, g, scale, scale, &x0, &y0, &x1, &y1);
    stbtt_MakeGlyphBitmap(&info, pixels, 64, 64, 64, scale, scale, g);
  }
  return 0;
}
