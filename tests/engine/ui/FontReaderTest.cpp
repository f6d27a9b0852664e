// Font files from content are read by stb_truetype, which trusts every offset in them: each
// damaged or hostile font here must be refused with a reason before stb sees it, and a font
// that is accepted must answer every query inside its bytes (the fuzz target checks the rest).
#include "engine/ui/Font.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace kl {
namespace {

using Bytes = std::vector<unsigned char>;

const Bytes& shipped() {
  static const Bytes bytes = [] {
    std::ifstream in(KL_SOURCE_DIR "/content/fonts/DejaVuSans-Bold.ttf", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

unsigned u16(const Bytes& b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }
std::uint32_t u32(const Bytes& b, std::size_t at) { return (std::uint32_t(u16(b, at)) << 16) | u16(b, at + 2); }
void put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v & 0xFFFF);
}
// Where a table's offset is written in the directory, and the table itself.
std::size_t entry(const Bytes& b, const char* tag) {
  for (unsigned i = 0; i < u16(b, 4); ++i)
    if (std::equal(tag, tag + 4, b.begin() + 12 + 16 * i)) return 12 + 16 * i;
  ADD_FAILURE() << "no table " << tag;
  return 0;
}
std::size_t table(const Bytes& b, const char* tag) { return u32(b, entry(b, tag) + 8); }

// The first composite glyph of the shipped font (loca is in the long format there).
std::size_t firstComposite(const Bytes& b, unsigned& glyph) {
  const std::size_t loca = table(b, "loca"), glyf = table(b, "glyf");
  for (glyph = 0; glyph < u16(b, table(b, "maxp") + 4); ++glyph) {
    const std::size_t at = glyf + u32(b, loca + 4 * glyph);
    if (at != glyf + u32(b, loca + 4 * glyph + 4) && static_cast<std::int16_t>(u16(b, at)) < 0) return at;
  }
  ADD_FAILURE() << "no composite glyph";
  return 0;
}

struct BadFont {
  const char* name;
  std::function<void(Bytes&)> damage;
  const char* message;
};

void PrintTo(const BadFont& c, std::ostream* os) { *os << c.name; }

class FontReader : public ::testing::TestWithParam<BadFont> {};

TEST_P(FontReader, RefusesDamagedFontsWithAReason) {
  ASSERT_GT(shipped().size(), 100000u);
  std::string error;
  ASSERT_TRUE(Font::fromBytes(shipped(), error)) << "the shipped font is fine: " << error;
  Bytes b = shipped();
  GetParam().damage(b);
  EXPECT_FALSE(Font::fromBytes(b, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

const BadFont kBadFonts[] = {
    {"empty", [](Bytes& b) { b.clear(); }, "not a TrueType font"},
    {"header_only", [](Bytes& b) { b.resize(12); }, "its table directory is cut short"},
    {"cut_in_half", [](Bytes& b) { b.resize(b.size() / 2); }, "cut short"},
    {"cut_inside_the_glyphs", [](Bytes& b) { b.resize(table(b, "glyf") + 1000); }, "cut short"},
    {"garbage_after_the_header", [](Bytes& b) { std::fill(b.begin() + 12, b.end(), 0xA5); }, "it has no"},
    {"postscript_outlines", [](Bytes& b) { put32(b, 0, 0x4F54544F); }, "PostScript outlines"},
    {"font_collection", [](Bytes& b) { put32(b, 0, 0x74746366); }, "a font collection"},
    {"table_past_the_end", [](Bytes& b) { put32(b, entry(b, "hhea") + 8, 0xFFFFFFF0); }, "its hhea table is cut short"},
    {"units_per_em_zero", [](Bytes& b) { put16(b, table(b, "head") + 18, 0); }, "units per em (0)"},
    {"more_glyphs_than_loca_holds", [](Bytes& b) { put16(b, table(b, "maxp") + 4, 0xFFFF); },
     "loca table is cut short"},
    {"no_long_metrics", [](Bytes& b) { put16(b, table(b, "hhea") + 34, 0); }, "horizontal metrics count"},
    {"glyph_outside_the_glyph_table", [](Bytes& b) { put32(b, table(b, "loca") + 4 * 40, 0x7FFFFFF0); },
     "lies outside the glyph table"},
    {"cmap_search_fields_lie",
     [](Bytes& b) {
       // Only the segment maps stay Unicode ones (the others move to another platform, which
       // is not read), and their search range is spoiled.
       const std::size_t cmap = table(b, "cmap");
       for (unsigned i = 0; i < u16(b, cmap + 2); ++i) {
         const std::size_t rec = cmap + 4 + 8 * i, map = cmap + u32(b, rec + 4);
         if (u16(b, map) == 4)
           put16(b, map + 8, 0x7FFE);
         else
           put16(b, rec, 1);
       }
     },
     "search fields do not match"},
    {"composite_glyph_contains_itself",
     [](Bytes& b) {
       unsigned g;
       const std::size_t at = firstComposite(b, g);
       put16(b, at + 12, g);  // the first component's glyph
     },
     "contains itself"},
    {"kern_pairs_past_the_end", [](Bytes& b) { put16(b, table(b, "kern") + 10, 0xFFFF); }, "kern table is cut short"},
    {"gpos_at_the_very_end",
     [](Bytes& b) {
       put32(b, entry(b, "GPOS") + 8, static_cast<std::uint32_t>(b.size() - 6));
       put32(b, b.size() - 6, 0x00010000);  // a version stb reads further into
     },
     "its GPOS table: cut short"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FontReader, ::testing::ValuesIn(kBadFonts),
                         [](const auto& p) { return std::string(p.param.name); });

// The fuzz target's small seeds (tools/fonts/tiny_font.py) must be fonts the reader accepts,
// with every structure it checks in use, or the fuzzer starts from nothing.
TEST(FontFile, TheSmallFuzzSeedsAreAcceptedAndUseEveryStructure) {
  for (const char* name : {"tiny-segments.ttf", "tiny-groups.ttf"}) {
    SCOPED_TRACE(name);
    std::string error;
    auto font = Font::load(std::string(KL_SOURCE_DIR "/fuzz/seeds/font/") + name, error);
    ASSERT_TRUE(font) << error;
    EXPECT_TRUE(font->hasGlyph('A'));
    EXPECT_TRUE(font->hasGlyph(0xC5)) << "through the segment map's glyph array";
    EXPECT_FALSE(font->hasGlyph('B'));
    EXPECT_EQ(font->advance('A'), 600.f);
    EXPECT_EQ(font->advance('A', 'V'), 600.f - 40.f) << "GPOS pair kerning";
    EXPECT_EQ(font->advance('V', 'V'), 600.f - 30.f) << "GPOS class kerning";
  }
}

// Found by the font fuzz target: an outline thousands of em from its origin made stb's float
// rasteriser fail its own precision check and abort the process; it is refused on load.
TEST(FontFile, AnOutlineFarOutsideTheEmIsRefused) {
  std::string error;
  EXPECT_FALSE(Font::load(KL_SOURCE_DIR "/tests/engine/ui/fixtures/outline-far-outside-the-em.ttf", error));
  EXPECT_NE(error.find("em from its origin"), std::string::npos) << error;
}

TEST(FontFile, SpecialFilesAreRefusedNotWaitedOn) {
  test::TempDir dir;
  const std::string fifo = (dir.path() / "font.ttf").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(Font::load(fifo, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
}  // namespace kl
