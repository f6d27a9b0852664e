#include "engine/render/GlyphAtlas.h"

#include "engine/ui/Font.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

class GlyphAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = Font::fallback();
    ASSERT_NE(font, nullptr) << "DejaVu Sans (fonts-dejavu-core) is not installed";
  }
  // Inked pixels inside a glyph's bitmap.
  int ink(const GlyphAtlas& atlas, const GlyphAtlas::Glyph& g) {
    const int x0 = int(g.uvMin.x * float(atlas.size()) + 0.5f), y0 = int(g.uvMin.y * float(atlas.size()) + 0.5f);
    int n = 0;
    for (int y = 0; y < int(g.size.y); ++y)
      for (int x = 0; x < int(g.size.x); ++x) n += atlas.pixels()[std::size_t(y0 + y) * atlas.size() + x0 + x] > 128;
    return n;
  }
  float top(const GlyphAtlas::Glyph* g) { return g->offset.y + g->size.y; }
  const Font* font = nullptr;
};

TEST_F(GlyphAtlasTest, EveryTurkishLetterIsDrawnWithItsMarks) {
  GlyphAtlas atlas(512);
  for (char32_t c : {U'ç', U'ğ', U'ı', U'İ', U'ö', U'ş', U'ü', U'Ç', U'Ğ', U'Ö', U'Ş', U'Ü'}) {
    const GlyphAtlas::Glyph* g = atlas.glyph(*font, c, 32);
    ASSERT_NE(g, nullptr) << std::uint32_t(c);
    EXPECT_GT(ink(atlas, *g), 20) << std::uint32_t(c);
  }
  // Marks above the capitals reach higher than the plain letters; cedillas hang below the
  // baseline; the dotless ı is lower than i. The bitmaps come from each glyph's own box.
  struct Pair {
    char32_t marked, plain;
    bool above;
  };
  for (const Pair& p :
       {Pair{U'Ğ', U'G', true}, Pair{U'İ', U'I', true}, Pair{U'Ö', U'O', true}, Pair{U'Ü', U'U', true},
        Pair{U'Ç', U'C', false}, Pair{U'Ş', U'S', false}, Pair{U'ş', U's', false}, Pair{U'i', U'ı', true}}) {
    const GlyphAtlas::Glyph* m = atlas.glyph(*font, p.marked, 32);
    const GlyphAtlas::Glyph* q = atlas.glyph(*font, p.plain, 32);
    ASSERT_TRUE(m && q);
    if (p.above)
      EXPECT_GT(top(m), top(q) + 3) << std::uint32_t(p.marked);
    else
      EXPECT_LT(m->offset.y, q->offset.y - 3) << std::uint32_t(p.marked);
  }
}

TEST_F(GlyphAtlasTest, GlyphsArePackedWithoutOverlapAndReused) {
  GlyphAtlas atlas(1024);
  std::vector<const GlyphAtlas::Glyph*> all;
  for (int size : {12, 20, 33, 48})
    for (char32_t c = U'!'; c <= U'~'; ++c) all.push_back(atlas.glyph(*font, c, size));
  const std::size_t count = atlas.glyphCount();
  EXPECT_EQ(count, all.size());
  EXPECT_EQ(atlas.glyph(*font, U'A', 20), all[(U'A' - U'!') + 94]);  // the same glyph, not a copy
  EXPECT_EQ(atlas.glyphCount(), count);
  const float texel = 1.f / float(atlas.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    ASSERT_NE(all[i], nullptr);
    const GlyphAtlas::Glyph& a = *all[i];
    EXPECT_GE(a.uvMin.x, 0.f);
    EXPECT_LE(a.uvMax.y, 1.f);
    EXPECT_NEAR((a.uvMax.x - a.uvMin.x) / texel, a.size.x, 1e-3f);
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      const GlyphAtlas::Glyph& b = *all[j];
      const bool apart =
          a.uvMax.x <= b.uvMin.x || b.uvMax.x <= a.uvMin.x || a.uvMax.y <= b.uvMin.y || b.uvMax.y <= a.uvMin.y;
      EXPECT_TRUE(apart) << i << " overlaps " << j;
    }
  }
}

TEST_F(GlyphAtlasTest, BlanksHaveNoBitmapAndMissingLettersNoGlyph) {
  GlyphAtlas atlas(256);
  const GlyphAtlas::Glyph* space = atlas.glyph(*font, U' ', 24);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->size, Vec2(0.f));
  EXPECT_EQ(atlas.glyph(*font, U'\U0010FFFD', 24), nullptr);  // a private-use code point
  EXPECT_FALSE(atlas.glyph(*font, U'\U0010FFFD', 24));        // asked again: still none
}

TEST_F(GlyphAtlasTest, AFullAtlasRefusesUntilTheNextFrameEmptiesIt) {
  GlyphAtlas atlas(128);
  int placed = 0;
  const GlyphAtlas::Glyph* refused = nullptr;
  for (char32_t c = U'A'; c <= U'Z'; ++c) {
    const GlyphAtlas::Glyph* g = atlas.glyph(*font, c, 60);
    if (!g) {
      refused = g;
      break;
    }
    ++placed;
  }
  ASSERT_LT(placed, 26) << "the atlas never filled";
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(atlas.glyph(*font, U'.', 10), nullptr);  // even small ones wait for the next frame
  EXPECT_EQ(atlas.resets(), 0);
  atlas.beginFrame();
  EXPECT_EQ(atlas.resets(), 1);
  EXPECT_EQ(atlas.glyphCount(), 0u);
  EXPECT_NE(atlas.glyph(*font, U'Z', 60), nullptr);
  atlas.beginFrame();  // not full: nothing is thrown away
  EXPECT_EQ(atlas.resets(), 1);
  EXPECT_EQ(atlas.glyphCount(), 1u);
}

}  // namespace
}  // namespace kl

namespace kl {
namespace {

// Found by the font fuzz target: a glyph whose outline reaches outside the box in its header.
// Sized from that box, the bitmap left part of the outline above its top row and stb's
// rasteriser aborted the process; sized from the outline, the glyph draws.
TEST(GlyphAtlasHostileFont, AnOutlineOutsideItsHeaderBoxIsDrawnNotAborted) {
  std::string error;
  auto font = Font::load(KL_SOURCE_DIR "/tests/engine/render/fixtures/outline-outside-its-box.ttf", error);
  ASSERT_TRUE(font) << error;
  GlyphAtlas atlas(256);
  int drawn = 0;
  for (int pixels : {12, 48})
    for (char32_t c : {U'A', U'V', U'Å', U'a', U'😀'}) drawn += atlas.glyph(*font, c, pixels) != nullptr;
  EXPECT_GT(drawn, 0);
}

}  // namespace
}  // namespace kl
