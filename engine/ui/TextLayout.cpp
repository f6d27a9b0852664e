/*
 * Breaks UTF-8 text into lines and places them in a box. layoutText decodes the text once and
 * passes the glyphs to setAtSize, which runs once for a fixed size and repeatedly for best fit.
 * Each run splits the glyphs at newlines, has Setter wrap every paragraph into spans of glyph
 * indices, and turns the spans into lines through the byte offsets kept while decoding. The fits
 * flag of each run steers the size search.
 */
#include "engine/ui/TextLayout.h"

#include "engine/core/Utf8.h"
#include "engine/ui/Font.h"

#include <algorithm>
#include <cstdint>

namespace kl {
namespace {

struct Glyph {
  char32_t cp;
  std::size_t byte;  // offset of its first byte in the text
};

std::vector<Glyph> decodeUtf8(std::string_view s) {
  std::vector<Glyph> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    out.push_back({nextCodepoint(s, i), at});
  }
  return out;
}

// Font metrics at one size, with rough stand-ins when there is no font.
struct Metrics {
  const Font* font;
  float size, scale;
  Metrics(const Font* f, float s) : font(f), size(s), scale(f ? f->scaleForSize(s) : 0.f) {}
  float ascent() const { return font ? font->ascent() * scale : 0.8f * size; }
  // Negative, as it lies below the baseline: without a font, size 20 gives 16 - (-4) = 20 for the
  // full glyph height.
  float descent() const { return font ? font->descent() * scale : -0.2f * size; }
  float gap() const { return font ? font->lineGap() * scale : 0.f; }
  float advance(char32_t c, char32_t next) const { return font ? font->advance(c, next) * scale : 0.5f * size; }
};

struct Span {
  std::size_t begin, end;  // glyph indices, end exclusive
  bool brokeWord;
};

// Holds references only, so the glyphs and metrics must outlive it.
class Setter {
 public:
  Setter(const std::vector<Glyph>& g, const Metrics& m) : g_(g), m_(m) {}

  float measure(std::size_t b, std::size_t e) const {
    float w = 0.f;
    // The last glyph gets 0 as its follower, so no kerning reaches across the end of a line.
    for (std::size_t k = b; k < e; ++k) w += m_.advance(g_[k].cp, k + 1 < e ? g_[k + 1].cp : 0);
    return w;
  }
  std::size_t trimEnd(std::size_t b, std::size_t e) const {
    while (e > b && g_[e - 1].cp == U' ') --e;
    return e;
  }

  // Greedy line breaking of one paragraph [p0, p1).
  void paragraph(std::size_t p0, std::size_t p1, bool wrap, float width, std::vector<Span>& out) const {
    std::size_t s = p0;
    if (!wrap || s == p1) {
      out.push_back({s, p1, false});
      return;
    }
    while (s < p1) {
      std::size_t e = s;
      // p1 stands for "no space seen", since a real space has a smaller index.
      std::size_t lastSpace = p1;
      float w = 0.f;
      while (e < p1) {
        const float w2 = w + m_.advance(g_[e].cp, e + 1 < p1 ? g_[e + 1].cp : 0);
        // A space may hang past the edge; it is trimmed from the line.
        if (w2 > width + 1e-3f && e > s && g_[e].cp != U' ') break;
        if (g_[e].cp == U' ') lastSpace = e;
        w = w2;
        ++e;
      }
      if (e == p1) {
        out.push_back({s, p1, false});
        return;
      }
      bool broke = false;
      std::size_t lineEnd = e, next = e;
      // With advances of 1 and a width of 3, "ab cd" stops at c; the line becomes [0, 2) and the
      // next starts at 3, past the space. Without a usable space the word is cut at e, which is
      // beyond s, so every round makes progress.
      if (lastSpace != p1 && lastSpace > s) {
        lineEnd = lastSpace;
        next = lastSpace;
      } else {
        broke = true;
      }
      out.push_back({s, lineEnd, broke});
      while (next < p1 && g_[next].cp == U' ') ++next;
      s = next;
    }
  }

 private:
  const std::vector<Glyph>& g_;
  const Metrics& m_;
};

TextLayout setAtSize(const Font* font, std::string_view text, const std::vector<Glyph>& glyphs, const TextSettings& st,
                     Vec2 box, float size) {
  const Metrics m(font, size);
  const Setter setter(glyphs, m);
  std::vector<Span> spans;
  std::size_t p0 = 0;
  // The extra step at glyphs.size() closes the last paragraph, so empty text still yields one
  // empty line.
  for (std::size_t k = 0; k <= glyphs.size(); ++k) {
    if (k == glyphs.size() || glyphs[k].cp == U'\n') {
      std::size_t p1 = k;
      if (p1 > p0 && glyphs[p1 - 1].cp == U'\r') --p1;
      setter.paragraph(p0, p1, st.wrap, box.x, spans);
      p0 = k + 1;
    }
  }

  TextLayout out;
  out.fontSize = size;
  const float glyphHeight = m.ascent() - m.descent();
  out.lineHeight = (glyphHeight + m.gap()) * st.lineSpacing;
  auto blockHeight = [&](std::size_t n) {
    // Line spacing counts between lines only: three lines with glyph height 20 and line height 30
    // take 2 * 30 + 20 = 80.
    return n == 0 ? 0.f : static_cast<float>(n - 1) * out.lineHeight + glyphHeight;
  };
  if (st.truncate)
    while (!spans.empty() && blockHeight(spans.size()) > box.y + 1e-3f) spans.pop_back();

  const float height = blockHeight(spans.size());
  out.fits = height <= box.y + 1e-3f;
  const float bottom = (box.y - height) * alignmentY(st.alignment);
  const float top = bottom + height;
  float widest = 0.f;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& sp = spans[i];
    const std::size_t end = setter.trimEnd(sp.begin, sp.end);
    TextLine line;
    // The span of an empty last paragraph begins at glyphs.size(), where there is no glyph to ask
    // for its offset.
    const std::size_t b0 = sp.begin < glyphs.size() ? glyphs[sp.begin].byte : text.size();
    const std::size_t b1 = end < glyphs.size() ? glyphs[end].byte : text.size();
    line.text = std::string(text.substr(b0, end > sp.begin ? b1 - b0 : 0));
    line.width = setter.measure(sp.begin, end);
    line.baseline = Vec2((box.x - line.width) * alignmentX(st.alignment),
                         top - m.ascent() - static_cast<float>(i) * out.lineHeight);
    widest = std::max(widest, line.width);
    // A broken word counts as not fitting, so best fit goes on to smaller sizes that may keep it
    // whole.
    out.fits = out.fits && line.width <= box.x + 1e-3f && !sp.brokeWord;
    out.lines.push_back(std::move(line));
  }
  out.extent = Vec2(widest, height);
  return out;
}

}  // namespace

TextLayout layoutText(const Font* font, std::string_view text, const TextSettings& st, Vec2 box) {
  const std::vector<Glyph> glyphs = decodeUtf8(text);
  if (!st.bestFit) return setAtSize(font, text, glyphs, st, box, std::max(st.fontSize, 0.f));

  // Both bounds end up at least 1 and in order: minSize 40 with maxSize 10 gives 10 for both.
  const int lo = std::max(1, std::min(st.minSize, st.maxSize));
  const int hi = std::max(lo, st.maxSize);
  TextLayout largest = setAtSize(font, text, glyphs, st, box, static_cast<float>(hi));
  if (largest.fits) return largest;
  // Largest fitting size by bisection: fits(a) holds or a is the minimum, fits(b) fails.
  int a = lo, b = hi;
  // From 10 to 40 with 18 the largest that fits, mid takes 25, 17, 21, 19 and 18, ending with a =
  // 18 and b = 19.
  while (b - a > 1) {
    const int mid = (a + b) / 2;
    if (setAtSize(font, text, glyphs, st, box, static_cast<float>(mid)).fits)
      a = mid;
    else
      b = mid;
  }
  // Only the flag of each trial was kept, so the chosen size is set again; the minimum is never
  // tried before this, and its fits may be false.
  return setAtSize(font, text, glyphs, st, box, static_cast<float>(a));
}

}  // namespace kl
