#pragma once

#include <cstddef>
#include <string>

namespace kl {

/// Checks that a TrueType font file is one stb_truetype can read without going outside it.
/// stb_truetype trusts every offset and count in the file; this walks the same structures it
/// reads (the table directory, head, hhea, maxp, hmtx, the Unicode cmap it picks, loca and
/// every glyph, kern and GPOS pair kerning) and bounds them by the file. Empty when the font
/// is safe to hand to stb_truetype, else what is wrong.
std::string checkTrueType(const unsigned char* data, std::size_t size);

}  // namespace kl
