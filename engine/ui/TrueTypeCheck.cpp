#include "engine/ui/TrueTypeCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kl {
namespace {

// Design note: checking a font for stb_truetype.
// stb_truetype reads big-endian fields at offsets taken from the file with no bounds checks,
// recurses into composite glyphs without a depth limit, and asserts on a few layouts it does
// not handle. Rather than patch it, a font is checked once when it is loaded: every field stb
// reads later, for any code point and any glyph, is shown to lie inside the file, and the
// layouts it cannot handle are refused. The checks follow stb's own reading code, so they are
// as strict as its access pattern and no stricter (the OpenType rules it ignores are ignored
// here too), except where an ill-formed font would make stb read past what it allocated
// (a lone off-curve point closing the last contour) or recurse without end (composite cycles).
// Cost: one pass over the glyphs, O(file size).
class Reader {
 public:
  Reader(const unsigned char* d, std::size_t n) : data_(d), size_(n) {}
  bool has(std::uint64_t at, std::uint64_t bytes) const { return at <= size_ && bytes <= size_ - at; }
  unsigned u16(std::uint64_t at) const { return has(at, 2) ? (data_[at] << 8) | data_[at + 1] : 0; }
  int s16(std::uint64_t at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(std::uint64_t at) const {
    return has(at, 4) ? (std::uint32_t(data_[at]) << 24) | (data_[at + 1] << 16) | (data_[at + 2] << 8) | data_[at + 3]
                      : 0;
  }
  std::uint8_t u8(std::uint64_t at) const { return has(at, 1) ? data_[at] : 0; }
  std::size_t size() const { return size_; }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

constexpr int kMaxCompositeDepth = 8;
constexpr float kMaxEmReach = 4.f;
// stb stores transformed component points in 16-bit integers; past this a cast would overflow
// (the margin covers the float rounding of the transform).
constexpr float kMaxCoordinate = 32000.f;

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
  void add(float x, float y) {
    if (empty) {
      x0 = x1 = x;
      y0 = y1 = y;
      empty = false;
      return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
};
constexpr std::uint64_t kMaxGlyphPoints = 1u << 20;  // points of one glyph, components included

struct Font {
  const Reader& r;
  std::uint64_t glyf = 0, loca = 0;
  unsigned numGlyphs = 0;
  int locFormat = 0;
  unsigned unitsPerEm = 0;
  std::vector<std::uint64_t> points;  // per glyph, its components' points (0: unknown yet)
  std::vector<Box> boxes;             // per glyph, the box of its points as stb computes them
  std::vector<char> state;            // 0 unvisited, 1 on the stack, 2 done

  bool glyphRange(unsigned g, std::uint64_t& begin, std::uint64_t& end) const {
    if (locFormat == 0) {
      begin = glyf + 2ull * r.u16(loca + 2ull * g);
      end = glyf + 2ull * r.u16(loca + 2ull * g + 2);
    } else {
      begin = glyf + r.u32(loca + 4ull * g);
      end = glyf + r.u32(loca + 4ull * g + 4);
    }
    return begin <= end && end <= r.size();
  }

  std::string simpleGlyph(std::uint64_t g, std::uint64_t end, int contours, std::uint64_t& count, Box& box) const {
    const std::uint64_t endPts = g + 10;
    if (endPts + 2ull * contours + 2 > end) return "its contour list is cut short";
    unsigned last = 0;
    for (int c = 0; c < contours; ++c) {
      const unsigned e = r.u16(endPts + 2ull * c);
      if (c > 0 && e <= last) return "its contour ends are not increasing";
      last = e;
    }
    const std::uint64_t n = last + 1ull;
    std::uint64_t p = endPts + 2ull * contours + 2 + r.u16(endPts + 2ull * contours);
    // Flags, with repeats; then how many bytes the x and y coordinates take.
    std::vector<std::uint8_t> flags(n);
    std::uint64_t i = 0;
    while (i < n) {
      if (p >= end) return "its point flags are cut short";
      const std::uint8_t f = r.u8(p++);
      unsigned repeat = 0;
      if (f & 8) {
        if (p >= end) return "its point flags are cut short";
        repeat = r.u8(p++);
      }
      for (unsigned k = 0; k <= repeat && i < n; ++k) flags[i++] = f;
    }
    std::uint64_t xBytes = 0, yBytes = 0;
    for (std::uint8_t f : flags) {
      xBytes += (f & 2) ? 1 : (f & 16) ? 0 : 2;
      yBytes += (f & 4) ? 1 : (f & 32) ? 0 : 2;
    }
    if (p + xBytes + yBytes > end) return "its coordinates are cut short";
    std::vector<int> xs(n);
    int x = 0, y = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
      const std::uint8_t f = flags[k];
      if (f & 2) {
        x += (f & 16) ? r.u8(p) : -r.u8(p);
        p += 1;
      } else if (!(f & 16)) {
        x += r.s16(p);
        p += 2;
      }
      xs[k] = static_cast<std::int16_t>(x);  // stb keeps each coordinate in 16 bits
    }
    for (std::uint64_t k = 0; k < n; ++k) {
      const std::uint8_t f = flags[k];
      if (f & 4) {
        y += (f & 32) ? r.u8(p) : -r.u8(p);
        p += 1;
      } else if (!(f & 32)) {
        y += r.s16(p);
        p += 2;
      }
      box.add(static_cast<float>(xs[k]), static_cast<float>(static_cast<std::int16_t>(y)));
    }
    // A contour that starts off the curve makes stb look at the point after it; after the very
    // last point there is none.
    const unsigned lastStart = contours > 1 ? r.u16(endPts + 2ull * (contours - 2)) + 1 : 0;
    if (lastStart == last && !(flags[last] & 1)) return "its last contour is a single point off the curve";
    count = n + 2ull * contours;
    return {};
  }

  // The points of glyph `g` (components included) into `count`; an error names the problem.
  std::string glyph(unsigned g, int depth, std::uint64_t& count) {
    if (state[g] == 2) {
      count = points[g];
      return {};
    }
    if (state[g] == 1) return "glyph " + std::to_string(g) + " contains itself";
    if (depth > kMaxCompositeDepth) return "glyph " + std::to_string(g) + " nests components too deep";
    std::uint64_t begin, end;
    if (!glyphRange(g, begin, end)) return "glyph " + std::to_string(g) + " lies outside the glyph table";
    count = 0;
    Box box;
    if (begin != end) {
      if (end - begin < 10) return "glyph " + std::to_string(g) + " is cut short";
      const int contours = r.s16(begin);
      std::string why;
      if (contours > 0) {
        why = simpleGlyph(begin, end, contours, count, box);
      } else if (contours < 0) {
        state[g] = 1;
        std::uint64_t p = begin + 10;
        bool more = true;
        while (more && why.empty()) {
          if (p + 4 > end) {
            why = "a component is cut short";
            break;
          }
          const unsigned flags = r.u16(p), part = r.u16(p + 2);
          p += 4;
          if (!(flags & 2)) {
            why = "a component is placed by matching points, which is not supported";
            break;
          }
          // The transform as stb builds it.
          float m[6] = {1, 0, 0, 1, 0, 0};
          if (flags & 1) {
            m[4] = static_cast<float>(r.s16(p));
            m[5] = static_cast<float>(r.s16(p + 2));
            p += 4;
          } else {
            m[4] = static_cast<float>(static_cast<std::int8_t>(r.u8(p)));
            m[5] = static_cast<float>(static_cast<std::int8_t>(r.u8(p + 1)));
            p += 2;
          }
          auto f2dot14 = [&](std::uint64_t at) { return static_cast<float>(r.s16(at)) / 16384.0f; };
          if (flags & 8) {
            m[0] = m[3] = f2dot14(p);
            m[1] = m[2] = 0;
            p += 2;
          } else if (flags & 64) {
            m[0] = f2dot14(p);
            m[1] = m[2] = 0;
            m[3] = f2dot14(p + 2);
            p += 4;
          } else if (flags & 128) {
            for (int k = 0; k < 4; ++k) m[k] = f2dot14(p + 2 * k);
            p += 8;
          }
          if (p > end) {
            why = "a component is cut short";
            break;
          }
          if (part < numGlyphs) {
            std::uint64_t partPoints = 0;
            why = glyph(part, depth + 1, partPoints);
            count += partPoints;
            const Box& b = boxes[part];
            if (why.empty() && !b.empty) {
              const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]), sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
              for (float cx : {b.x0, b.x1})
                for (float cy : {b.y0, b.y1}) {
                  const float tx = sx * (m[0] * cx + m[2] * cy + m[4]), ty = sy * (m[1] * cx + m[3] * cy + m[5]);
                  if (!(std::abs(tx) <= kMaxCoordinate && std::abs(ty) <= kMaxCoordinate)) {
                    why = "a component is moved or scaled out of range";
                    break;
                  }
                  box.add(std::trunc(tx), std::trunc(ty));
                }
            }
          }
          more = flags & 32;
        }
      }
      if (why.empty() && count > kMaxGlyphPoints)
        why = "it has more than " + std::to_string(kMaxGlyphPoints) + " points";
      if (!why.empty()) return why.starts_with("glyph ") ? why : "glyph " + std::to_string(g) + ": " + why;
    }
    // Real outlines stay within a few em of the origin; far beyond, stb's float rasteriser
    // loses the precision its own checks assume (it asserts).
    const float reach = kMaxEmReach * static_cast<float>(unitsPerEm);
    if (!box.empty && (box.x0 < -reach || box.y0 < -reach || box.x1 > reach || box.y1 > reach))
      return "glyph " + std::to_string(g) + " reaches more than " + std::to_string(static_cast<int>(kMaxEmReach)) +
             " em from its origin";
    points[g] = count;
    boxes[g] = box;
    state[g] = 2;
    return {};
  }
};

std::string checkCmap(const Reader& r, std::uint64_t map, unsigned numGlyphs) {
  switch (r.u16(map)) {
    case 0:
      return r.has(map, std::max(6u, r.u16(map + 2))) ? "" : "its byte map is cut short";
    case 6:
      return r.has(map, 10ull + 2ull * r.u16(map + 8)) ? "" : "its trimmed map is cut short";
    case 4: {
      if (!r.has(map, 14)) return "its segment map is cut short";
      const unsigned segX2 = r.u16(map + 6), seg = segX2 / 2;
      if (seg == 0) return "its segment map has no segments";
      if (!r.has(map, 16ull + 8ull * seg)) return "its segment map is cut short";
      // stb's binary search trusts these three: they must be the ones the segment count implies.
      unsigned pow = 1, log = 0;
      while (pow * 2 <= seg) pow *= 2, ++log;
      if (r.u16(map + 8) != 2 * pow || r.u16(map + 10) != log || r.u16(map + 12) != segX2 - 2 * pow)
        return "its segment map's search fields do not match its segment count";
      const std::uint64_t ends = map + 14, starts = ends + segX2 + 2, offsets = starts + 2ull * segX2;
      for (unsigned i = 0; i < seg; ++i) {
        const unsigned first = r.u16(starts + 2ull * i), last = r.u16(ends + 2ull * i), off = r.u16(offsets + 2ull * i);
        if (off != 0 && first <= last && !r.has(offsets + 2ull * i + off + 2ull * (last - first), 2))
          return "segment " + std::to_string(i) + " points outside the file";
      }
      return {};
    }
    case 12:
    case 13: {
      if (!r.has(map, 16)) return "its group map is cut short";
      const std::uint64_t groups = r.u32(map + 12);
      if (!r.has(map + 16, groups * 12)) return "its group map is cut short";
      for (std::uint64_t i = 0; i < groups; ++i) {
        const std::uint64_t at = map + 16 + 12 * i;
        const std::uint64_t first = r.u32(at), last = r.u32(at + 4), glyph = r.u32(at + 8);
        if (last < first) return "group " + std::to_string(i) + " ends before it starts";
        const std::uint64_t top = r.u16(map) == 12 ? glyph + (last - first) : glyph;
        if (top >= numGlyphs) return "group " + std::to_string(i) + " names a glyph the font does not have";
      }
      return {};
    }
    default:
      return "its format " + std::to_string(r.u16(map)) + " is not supported";
  }
}

// stb's coverage lookup: the largest coverage index it can return, or -1 when it reads nothing.
bool coverageTop(const Reader& r, std::uint64_t at, long long& top) {
  top = -1;
  if (!r.has(at, 4)) return false;
  const unsigned n = r.u16(at + 2);
  switch (r.u16(at)) {
    case 1:
      top = static_cast<long long>(n) - 1;
      return r.has(at + 4, 2ull * n);
    case 2:
      if (!r.has(at + 4, 6ull * n)) return false;
      for (unsigned i = 0; i < n; ++i) {
        const std::uint64_t rec = at + 4 + 6ull * i;
        const unsigned first = r.u16(rec), last = r.u16(rec + 2), start = r.u16(rec + 4);
        if (last >= first) top = std::max<long long>(top, static_cast<long long>(start) + (last - first));
      }
      return true;
    default:
      return true;
  }
}

bool classDefFits(const Reader& r, std::uint64_t at) {
  if (!r.has(at, 2)) return false;
  switch (r.u16(at)) {
    case 1:
      return r.has(at, 6) && r.has(at + 6, 2ull * r.u16(at + 4));
    case 2:
      return r.has(at, 4) && r.has(at + 4, 6ull * r.u16(at + 2));
    default:
      return true;
  }
}

std::string checkGpos(const Reader& r, std::uint64_t gpos) {
  if (!r.has(gpos, 4)) return "cut short";
  if (r.u16(gpos) != 1 || r.u16(gpos + 2) != 0) return {};  // stb reads no further
  if (!r.has(gpos, 10)) return "cut short";
  const std::uint64_t list = gpos + r.u16(gpos + 8);
  if (!r.has(list, 2) || !r.has(list + 2, 2ull * r.u16(list))) return "its lookup list is cut short";
  for (unsigned i = 0, lookups = r.u16(list); i < lookups; ++i) {
    const std::uint64_t lookup = list + r.u16(list + 2 + 2ull * i);
    if (!r.has(lookup, 6)) return "lookup " + std::to_string(i) + " is cut short";
    if (r.u16(lookup) != 2) continue;  // stb reads pair kerning only
    if (!r.has(lookup + 6, 2ull * r.u16(lookup + 4))) return "lookup " + std::to_string(i) + " is cut short";
    for (unsigned s = 0, subtables = r.u16(lookup + 4); s < subtables; ++s) {
      const std::string where = "lookup " + std::to_string(i) + " subtable " + std::to_string(s);
      const std::uint64_t t = lookup + r.u16(lookup + 6 + 2ull * s);
      long long top;
      if (!r.has(t, 8) || !coverageTop(r, t + r.u16(t + 2), top)) return where + " is cut short";
      if (top < 0 || r.u16(t + 4) != 4 || r.u16(t + 6) != 0) continue;
      if (r.u16(t) == 1) {
        // stb reads the pair set of any covered glyph before it compares with the set count.
        if (!r.has(t + 10, 2ull * (top + 1))) return where + " is cut short";
        for (long long c = 0; c <= top; ++c) {
          const std::uint64_t pairs = t + r.u16(t + 10 + 2ull * c);
          if (!r.has(pairs, 2) || !r.has(pairs + 2, 4ull * r.u16(pairs)))
            return where + " has a pair set outside the file";
        }
      } else if (r.u16(t) == 2) {
        if (!r.has(t, 16) || !classDefFits(r, t + r.u16(t + 8)) || !classDefFits(r, t + r.u16(t + 10)) ||
            !r.has(t + 16, 2ull * r.u16(t + 12) * r.u16(t + 14)))
          return where + " is cut short";
      }
    }
  }
  return {};
}

}  // namespace

std::string checkTrueType(const unsigned char* data, std::size_t size) {
  const Reader r(data, size);
  if (size > (1u << 30)) return "larger than 1 GB";
  const std::uint32_t version = r.u32(0);
  if (version == 0x4F54544F) return "an OpenType font with PostScript outlines (only TrueType outlines are supported)";
  if (version == 0x74746366) return "a font collection (only single fonts are supported)";
  if (version != 0x00010000 && version != 0x74727565) return "not a TrueType font";
  const unsigned tables = r.u16(4);
  if (!r.has(12, 16ull * tables)) return "its table directory is cut short";
  auto find = [&](const char* tag) -> std::uint64_t {
    // The first match, as stb takes it; 0 when the table is missing.
    for (unsigned i = 0; i < tables; ++i) {
      const std::uint64_t at = 12 + 16ull * i;
      if (r.u8(at) == std::uint8_t(tag[0]) && r.u8(at + 1) == std::uint8_t(tag[1]) &&
          r.u8(at + 2) == std::uint8_t(tag[2]) && r.u8(at + 3) == std::uint8_t(tag[3]))
        return r.u32(at + 8);
    }
    return 0;
  };
  const std::uint64_t cmap = find("cmap"), head = find("head"), hhea = find("hhea"), hmtx = find("hmtx"),
                      maxp = find("maxp"), loca = find("loca"), glyf = find("glyf"), kern = find("kern"),
                      gpos = find("GPOS");
  for (auto [at, name] : {std::pair{cmap, "cmap"},
                          {head, "head"},
                          {hhea, "hhea"},
                          {hmtx, "hmtx"},
                          {maxp, "maxp"},
                          {loca, "loca"},
                          {glyf, "glyf"}})
    if (at == 0) return std::string("it has no ") + name + " table";
  if (!r.has(head, 54)) return "its head table is cut short";
  if (!r.has(hhea, 36)) return "its hhea table is cut short";
  if (!r.has(maxp, 6)) return "its maxp table is cut short";
  const unsigned unitsPerEm = r.u16(head + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384)
    return "its units per em (" + std::to_string(unitsPerEm) + ") are out of range";
  Font f{r};
  f.glyf = glyf;
  f.loca = loca;
  f.numGlyphs = r.u16(maxp + 4);
  f.unitsPerEm = unitsPerEm;
  f.locFormat = r.s16(head + 50);
  if (f.numGlyphs == 0) return "it has no glyphs";
  if (f.locFormat != 0 && f.locFormat != 1) return "its glyph index format is unknown";
  if (!r.has(loca, (f.locFormat ? 4ull : 2ull) * (f.numGlyphs + 1ull))) return "its loca table is cut short";
  const unsigned longMetrics = r.u16(hhea + 34);
  if (longMetrics == 0 || longMetrics > f.numGlyphs) return "its horizontal metrics count is out of range";
  if (!r.has(hmtx, 4ull * longMetrics + 2ull * (f.numGlyphs - longMetrics))) return "its hmtx table is cut short";

  // The character map stb picks: the last Unicode one in the list.
  if (!r.has(cmap, 4) || !r.has(cmap + 4, 8ull * r.u16(cmap + 2))) return "its cmap table is cut short";
  std::uint64_t map = 0;
  for (unsigned i = 0, n = r.u16(cmap + 2); i < n; ++i) {
    const std::uint64_t rec = cmap + 4 + 8ull * i;
    const unsigned platform = r.u16(rec), encoding = r.u16(rec + 2);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) map = cmap + r.u32(rec + 4);
  }
  if (map == 0) return "it has no Unicode character map";
  if (std::string why = checkCmap(r, map, f.numGlyphs); !why.empty()) return "its character map: " + why;

  f.points.assign(f.numGlyphs, 0);
  f.state.assign(f.numGlyphs, 0);
  f.boxes.assign(f.numGlyphs, Box{});
  for (unsigned g = 0; g < f.numGlyphs; ++g) {
    std::uint64_t count = 0;
    if (std::string why = f.glyph(g, 0, count); !why.empty()) return why;
  }
  // stb reads the pairs of the first kern subtable when the table says it has one of format 0.
  if (kern && (!r.has(kern, 12) ||
               (r.u16(kern + 2) >= 1 && r.u16(kern + 8) == 1 && !r.has(kern + 18, 6ull * r.u16(kern + 10)))))
    return "its kern table is cut short";
  if (gpos)
    if (std::string why = checkGpos(r, gpos); !why.empty()) return "its GPOS table: " + why;
  return {};
}

}  // namespace kl
