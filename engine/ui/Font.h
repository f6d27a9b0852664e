#pragma once

#include "engine/core/Resource.h"

#include <any>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kl {

/// A TrueType font file for labels. Keeps the file's bytes (the renderer builds its glyph
/// atlas from them) and answers the metrics text layout needs, read through stb_truetype.
/// Sizes are em sizes: a font size of 24 maps the font's em square to 24 units.
class Font : public Resource {
 public:
  static constexpr const char* kResourceKind = "font";
  /// Larger font files are refused.
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  Font();
  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Reads a .ttf file; nullptr with `error` set when it cannot be read, is not a regular file,
  /// or is not a TrueType font stb_truetype can read safely (see checkTrueType).
  static std::unique_ptr<Font> load(const std::string& file, std::string& error);
  static std::unique_ptr<Font> fromBytes(std::vector<unsigned char> bytes, std::string& error);
  /// The resource loader registered for "font".
  static std::unique_ptr<Resource> loadResource(const std::string& file, std::string& error);
  /// The reading and checking part of load() for the content prefetch (see ContentPrefetch.h):
  /// the bytes of a file checkTrueType accepts, not a Font (an engine object made on the
  /// prefetch thread would take an identity there); empty otherwise. load() takes it.
  static std::any prepare(const std::string& file);
  /// DejaVu Sans, for labels without a font; nullptr when its file cannot be read.
  static const Font* fallback();
  /// The file fallback() loads (set before the first label is measured; DejaVu Sans from the
  /// system's fonts until set). The app points it at the content's copy, which a browser has.
  static void setFallbackFile(std::string file);

  const std::vector<unsigned char>& bytes() const { return bytes_; }
  /// Units per font unit at em size `size`.
  float scaleForSize(float size) const;
  /// Above and below the baseline, and the gap between lines, in font units (descent < 0).
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int lineGap() const { return lineGap_; }
  /// Horizontal advance of `c` in font units, with the kerning toward `next` (0: none).
  float advance(char32_t c, char32_t next = 0) const;
  bool hasGlyph(char32_t c) const;

 private:
  struct Impl;
  // fromBytes() once the bytes passed checkTrueType.
  static std::unique_ptr<Font> fromCheckedBytes(std::vector<unsigned char> bytes, std::string& error);
  std::unique_ptr<Impl> impl_;
  std::vector<unsigned char> bytes_;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;
  mutable std::unordered_map<char32_t, int> advances_;
};

}  // namespace kl
