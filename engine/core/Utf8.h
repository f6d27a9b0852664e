#pragma once

#include <cstddef>
#include <string_view>

namespace kl {

/// Decodes the UTF-8 code point that starts at byte `i` of `s` and moves `i` past it. A
/// malformed or cut-off sequence gives U+FFFD and moves one byte on, so any text decodes.
inline char32_t nextCodepoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
  for (int k = 1; ok && k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    ok = (c & 0xC0) == 0x80;
    cp = (cp << 6) | (c & 0x3F);
  }
  i += ok ? static_cast<std::size_t>(len) : 1;
  return ok ? cp : 0xFFFD;
}

}  // namespace kl
