/*
 * Checks text from the font file up to the label, and the loading of sprites. Fonts are loaded
 * from disk and measured through layoutText(), whose lines, extent and fits flag the later tests
 * compare with sizes derived from the same font. That way the expected values are relations
 * between measurements and not fixed pixel counts. The label tests then go through a UiWorld,
 * where the rect's size decides the font size that best fit settles on.
 */
#include "engine/core/Resource.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiTypes.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TempDir.h"

#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace kl {
namespace {

// These are system paths, so the tests that load them fail on a machine without the DejaVu fonts
// there.
const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is only recorded
// here and null is returned. Callers must assert on the result before using it.
std::unique_ptr<Font> load(const std::string& file) {
  std::string error;
  auto f = Font::load(file, error);
  EXPECT_TRUE(f) << error;
  return f;
}

// With wrapping off the empty box cannot break the text, so the extent is the natural width of the
// line.
float width(const Font& f, const std::string& text, float size = 24) {
  TextSettings s;
  s.fontSize = size;
  s.wrap = false;
  return layoutText(&f, text, s, {0, 0}).extent.x;
}

TEST(Font, MeasuresWithTheFilesOwnGlyphMetrics) {
  auto regular = load(kRegular);
  auto bold = load(kBold);
  ASSERT_TRUE(regular && bold);
  EXPECT_LT(width(*regular, "iiii"), width(*regular, "WWWW") / 2) << "proportional, not fixed width";
  EXPECT_GT(width(*bold, "1250"), width(*regular, "1250"));
  EXPECT_NEAR(width(*regular, "Keepline", 48), 2 * width(*regular, "Keepline", 24), 0.01);
  for (char32_t c : {U'Ğ', U'İ', U'Ö', U'Ü', U'Ş', U'ç', U'ı'}) EXPECT_TRUE(regular->hasGlyph(c));
  // Kerning pulls "AV" closer than its two advances.
  const float scale = regular->scaleForSize(24);
  // advance() is in the font's own units and needs the scale to compare with a laid out width.
  EXPECT_LT(width(*regular, "AV"), (regular->advance(U'A') + regular->advance(U'V')) * scale);
}

// The names differ, so finding one in the error shows which file it speaks of.
TEST(Font, UnreadableFilesGiveErrorsNamingTheFile) {
  test::TempDir dir;
  dir.write("junk.ttf", std::string(64, 'x'));
  dir.write("empty.ttf", "");
  for (const char* name : {"missing.ttf", "junk.ttf", "empty.ttf"}) {
    std::string error;
    EXPECT_FALSE(Font::load(dir.str() + "/" + name, error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

TEST(TextLayout, WrapsAtSpacesAndBreaksOnlyWordsTooLongForALine) {
  auto font = load(kRegular);
  ASSERT_TRUE(font);
  TextSettings s;
  s.fontSize = 24;
  // The box is one unit wider than the wider word: each word fits on a line alone, the pair does
  // not. The assertion below guards that premise.
  const float word = std::max(width(*font, "Hello"), width(*font, "world"));
  const float helloWorld = width(*font, "Hello world");
  const Vec2 box(word + 1, 200);
  ASSERT_LT(box.x, helloWorld);

  TextLayout t = layoutText(font.get(), "Hello world", s, box);
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[0].text, "Hello");
  EXPECT_EQ(t.lines[1].text, "world");
  EXPECT_TRUE(t.fits);
  // y points up, so the first baseline is the larger one.
  EXPECT_NEAR(t.lines[0].baseline.y - t.lines[1].baseline.y, t.lineHeight, 1e-3);

  t = layoutText(font.get(), "Hello\nworld  ", s, {500, 200});
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[1].text, "world");  // trailing spaces take no room

  t = layoutText(font.get(), "Hellohelloworld", s, box);
  EXPECT_GT(t.lines.size(), 1u);
  for (const TextLine& l : t.lines) EXPECT_LE(l.width, box.x + 1e-3);
  EXPECT_FALSE(t.fits) << "a broken word does not count as fitting";

  s.wrap = false;
  t = layoutText(font.get(), "Hello world", s, box);
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_FALSE(t.fits);

  // Bytes that are not UTF-8 are set as replacement glyphs, not read past the end.
  t = layoutText(font.get(), "ab\xff\xe2\x82", s, box);
  ASSERT_EQ(t.lines.size(), 1u);
  // The byte e2 opens a three-byte sequence but only one byte follows it. The line still keeps the
  // original bytes.
  EXPECT_EQ(t.lines[0].text, "ab\xff\xe2\x82");
}

TEST(TextLayout, NineWayAlignmentPlacesTheBlockInTheBox) {
  auto font = load(kRegular);
  ASSERT_TRUE(font);
  const float scale = font->scaleForSize(20);
  const float ascent = font->ascent() * scale, descent = font->descent() * scale;
  const float w = width(*font, "Hi", 20);
  const Vec2 box(200, 100);
  // The descent is negative, so the block is ascent - descent high and its baseline lies -descent
  // above its bottom. With an ascent of 18 and a descent of -5, say, the block is 23 high, 77
  // units are spare, and the middle baseline is at 38.5 + 5 = 43.5.
  const float top = 100 - ascent, bottom = -descent, middle = (100 - (ascent - descent)) / 2 - descent;
  struct Case {
    Alignment a;
    Vec2 baseline;
  } cases[] = {
      {Alignment::UpperLeft, {0, top}},
      {Alignment::UpperCenter, {(200 - w) / 2, top}},
      {Alignment::UpperRight, {200 - w, top}},
      {Alignment::MiddleLeft, {0, middle}},
      {Alignment::MiddleCenter, {(200 - w) / 2, middle}},
      {Alignment::MiddleRight, {200 - w, middle}},
      {Alignment::LowerLeft, {0, bottom}},
      {Alignment::LowerCenter, {(200 - w) / 2, bottom}},
      {Alignment::LowerRight, {200 - w, bottom}},
  };
  for (const Case& c : cases) {
    TextSettings s;
    s.fontSize = 20;
    s.alignment = c.a;
    const TextLayout t = layoutText(font.get(), "Hi", s, box);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_NEAR(t.lines[0].baseline.x, c.baseline.x, 1e-3) << kAlignmentNames[static_cast<int>(c.a)];
    EXPECT_NEAR(t.lines[0].baseline.y, c.baseline.y, 1e-3) << kAlignmentNames[static_cast<int>(c.a)];
  }
}

TEST(TextLayout, TruncateDropsLinesBelowTheBox) {
  auto font = load(kRegular);
  ASSERT_TRUE(font);
  TextSettings s;
  s.fontSize = 20;
  s.truncate = true;
  const TextLayout one = layoutText(font.get(), "one", s, {500, 100});
  const float oneLine = one.extent.y;
  // There is room for one line plus one line step, with a unit to spare, so the third line is
  // dropped. What remains counts as fitting.
  const TextLayout t = layoutText(font.get(), "one\ntwo\nthree", s, {500, oneLine + one.lineHeight + 1});
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[1].text, "two");
  EXPECT_TRUE(t.fits);
}

struct LabelCase {
  const char* what;
  std::string text;
  Vec2 box;
  float expected;  // 0: the largest size that fits, checked below
};

// The plain fontSize of 14 must play no part once bestFit is on: "OK" comes out at 40.
TEST(Label, BestFitShrinksToTheLargestFittingSizeAndNeverExceedsTheMaximum) {
  test::UiWorld w;
  GameObject& canvas = w.canvas();
  auto font = load(kRegular);
  ASSERT_TRUE(font);
  const LabelCase cases[] = {
      {"long text shrinks", "Build a turret on every stone spot before the troop arrives", {300, 60}, 0},
      {"short text stops at the maximum", "OK", {600, 300}, 40},
      {"nothing fits: the minimum", "Unbelievably long words everywhere", {30, 10}, 10},
      {"empty text", "", {100, 50}, 40},
  };
  for (const LabelCase& c : cases) {
    GameObject& o = w.box(canvas, c.what, {0, 0}, c.box, Vec2(0.5f), false);
    Label& l = o.addComponent<Label>();
    l.text = c.text;
    l.font = font.get();
    l.fontSize = 14;
    l.bestFit = true;
    l.minSize = 10;
    l.maxSize = 40;
    w.ui.layoutNow();
    const float size = l.resolvedFontSize();
    EXPECT_LE(size, 40) << c.what;
    // At the maximum or the minimum the size is known exactly, and the neighbour test below would
    // not apply.
    if (c.expected > 0) {
      EXPECT_EQ(size, c.expected) << c.what;
      continue;
    }
    EXPECT_LT(size, 40) << c.what;
    EXPECT_TRUE(l.layout().fits) << c.what;
    // The chosen size must fit and one unit more must not, which makes it the largest to within a
    // unit. Best fit is switched off in the copy so that the bigger size is really used.
    TextSettings bigger = l.settings();
    bigger.bestFit = false;
    bigger.fontSize = size + 1;
    EXPECT_FALSE(layoutText(font.get(), c.text, bigger, c.box).fits) << c.what << " at " << size + 1;
  }
}

TEST(Label, WithoutBestFitTheFontSizeStandsAndTheCacheFollowsChanges) {
  test::UiWorld w;
  GameObject& o = w.box(w.canvas(), "Coins", {0, 0}, {40, 20}, Vec2(0.5f), false);
  Label& l = o.addComponent<Label>();
  l.text = "123456789";
  l.fontSize = 30;
  w.ui.layoutNow();
  EXPECT_EQ(l.resolvedFontSize(), 30);
  EXPECT_FALSE(l.layout().fits);
  l.bestFit = true;
  l.maxSize = 30;
  // No layout runs between the change and this call, so the label itself must notice that its
  // settings differ from those it last resolved.
  EXPECT_LT(l.resolvedFontSize(), 30);
  // A wider rect lets the size grow back to the maximum, so an earlier, smaller result must not
  // stick.
  w.rect(o).setSizeDelta({400, 60});
  w.ui.layoutNow();
  EXPECT_EQ(l.resolvedFontSize(), 30);
}

TEST(Sprite, LoadsPngPixelsAndGivesImagesTheirNativeSize) {
  test::TempDir dir;
  const unsigned char rgba[3 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                         9,   9, 9, 9,   1, 2,   3, 4,   5, 6, 7,   8};
  const std::string png = dir.str() + "/icon.png";
  ASSERT_TRUE(stbi_write_png(png.c_str(), 3, 2, 4, rgba, 3 * 4));
  dir.write("broken.png", "not a picture");

  registerUiTypes();
  ResourceLoader loader = findResourceLoader("sprite");
  ASSERT_TRUE(loader);
  std::string error;
  std::unique_ptr<Resource> res = loader(png, error);
  // The cast of a null resource gives null, so a failed load stops at the assertion with its
  // message.
  auto* sprite = dynamic_cast<Sprite*>(res.get());
  ASSERT_TRUE(sprite) << error;
  EXPECT_EQ(sprite->width(), 3);
  EXPECT_EQ(sprite->height(), 2);
  ASSERT_EQ(sprite->pixels().size(), 24u);
  // Byte 20 is the red of the last pixel, (1 * 3 + 2) * 4. Reading 5 there shows that the rows
  // keep the file's order and that colour is not multiplied by its alpha of 8.
  EXPECT_EQ(sprite->pixels()[20], 5);
  for (const std::string& bad : {dir.str() + "/broken.png", dir.str() + "/missing.png"}) {
    error.clear();
    EXPECT_FALSE(loader(bad, error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }

  test::UiWorld w;
  GameObject& o = w.box(w.canvas(), "Icon", {0, 0}, {0, 0});
  w.rect(o).stretch();
  Image& img = *o.getComponent<Image>();
  img.setNativeSize();  // no sprite: nothing changes
  EXPECT_EQ(w.rect(o).anchorMax(), Vec2(1));
  // The rect is still stretched over the canvas here, so ending at exactly 3 x 2 means the native
  // size does not add to the parent's. The resource was declared before the UiWorld and so
  // outlives the image that uses it.
  img.sprite = sprite;
  img.setNativeSize();
  w.ui.layoutNow();
  EXPECT_EQ(w.rect(o).size(), Vec2(3, 2));
}

}  // namespace
}  // namespace kl
