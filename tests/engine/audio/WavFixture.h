#pragma once

#include <cstdint>
#include <string>

namespace kl::test {

// Little WAVE files written byte by byte, so every header shape can be tried.
struct Wav {
  std::string bytes;
  Wav& tag(const char* t) {
    bytes.append(t, 4);
    return *this;
  }
  Wav& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return *this;
  }
  Wav& u16(std::uint16_t v) {
    bytes.push_back(static_cast<char>(v & 0xff));
    bytes.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  Wav& fmt(int channels, int rate, int bits) {
    const int block = channels * bits / 8;
    tag("fmt ").u32(16).u16(1).u16(static_cast<std::uint16_t>(channels)).u32(rate);
    return u32(rate * block).u16(static_cast<std::uint16_t>(block)).u16(static_cast<std::uint16_t>(bits));
  }
  Wav& chunk(const char* t, std::size_t size, std::size_t written) {
    tag(t).u32(static_cast<std::uint32_t>(size));
    bytes.append(written, '\0');
    return *this;
  }
  static Wav riff() {
    Wav w;
    w.tag("RIFF").u32(0).tag("WAVE");  // RIFF size is not relied on
    return w;
  }
};

}  // namespace kl::test
