#include "engine/render/Painter.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiDrawList.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

// Records what painters hand over.
struct Recorder : TriangleSink {
  struct Tri {
    FlatVertex v[3];
  };
  std::vector<std::pair<const void*, FlatMode>> states;
  std::vector<Tri> tris;
  void state(const void* texture, FlatMode mode) override { states.emplace_back(texture, mode); }
  void triangle(const FlatVertex& a, const FlatVertex& b, const FlatVertex& c) override { tris.push_back({{a, b, c}}); }

  float area() const {
    float sum = 0.f;
    for (const Tri& t : tris)
      sum += 0.5f * std::abs(glm::cross(t.v[1].position - t.v[0].position, t.v[2].position - t.v[0].position).z);
    return sum;
  }
  // Every corner inside [lo, hi] (x, y).
  bool within(Vec2 lo, Vec2 hi) const {
    for (const Tri& t : tris)
      for (const FlatVertex& v : t.v)
        if (v.position.x < lo.x - 1e-3f || v.position.y < lo.y - 1e-3f || v.position.x > hi.x + 1e-3f ||
            v.position.y > hi.y + 1e-3f)
          return false;
    return true;
  }
};

// A 100x100 image whose lower-left corner is at (100, 200) on the screen.
UiDrawItem image() {
  UiDrawItem it;
  it.box = {{-50, -50}, {100, 100}};
  it.toSpace = glm::translate(Mat4(1.f), Vec3(150, 250, 0));
  return it;
}

TEST(PainterTest, FilledImagesCoverTheirShareFromTheirOrigin) {
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    bool clockwise;
    Vec2 lo, hi;  // where every corner must be
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.5f, true, {100, 200}, {150, 300}},   // from the left
      {FillMethod::Horizontal, 1, 0.3f, true, {170, 200}, {200, 300}},   // from the right
      {FillMethod::Vertical, 0, 0.25f, true, {100, 200}, {200, 225}},    // from the bottom
      {FillMethod::Vertical, 1, 0.25f, true, {100, 275}, {200, 300}},    // from the top
      {FillMethod::Radial360, 2, 0.25f, true, {150, 250}, {200, 300}},   // top, clockwise: upper right
      {FillMethod::Radial360, 2, 0.25f, false, {100, 250}, {150, 300}},  // top, counter-clockwise
      {FillMethod::Radial360, 0, 0.5f, true, {100, 200}, {150, 300}},    // bottom, clockwise: left half
      {FillMethod::Radial360, 1, 0.125f, true, {150, 200}, {200, 250}},  // right, clockwise: down
      {FillMethod::Radial360, 3, 0.375f, true, {100, 250}, {200, 300}},  // left, clockwise: over the top
      {FillMethod::Radial360, 0, 1.f, true, {100, 200}, {200, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.method) << " origin " << c.origin << " amount " << c.amount);
    UiDrawItem it = image();
    it.imageType = ImageType::Filled;
    it.fillMethod = c.method;
    it.fillOrigin = c.origin;
    it.fillAmount = c.amount;
    it.fillClockwise = c.clockwise;
    Recorder r;
    paintImage(it, r);
    // Radial shares in steps of 45 degrees cover exactly that share of a square.
    EXPECT_NEAR(r.area(), 10000.f * c.amount, 1.f);
    EXPECT_TRUE(r.within(c.lo, c.hi));
  }
  UiDrawItem empty = image();
  empty.imageType = ImageType::Filled;
  empty.fillAmount = 0.f;
  Recorder r;
  paintImage(empty, r);
  EXPECT_TRUE(r.tris.empty());
}

TEST(PainterTest, SpritesAreDrawnUprightAndInTheirAspect) {
  const Sprite wide(200, 100);
  UiDrawItem it = image();
  it.sprite = &wide;
  Recorder r;
  paintImage(it, r);
  ASSERT_EQ(r.states.size(), 1u);
  EXPECT_EQ(r.states[0].first, &wide);
  EXPECT_EQ(r.states[0].second, FlatMode::Texture);
  // The corner at the top left shows the sprite's first row: v = 0 there, 1 at the bottom.
  for (const Recorder::Tri& t : r.tris)
    for (const FlatVertex& v : t.v) {
      EXPECT_FLOAT_EQ(v.uv.y, v.position.y == 300.f ? 0.f : 1.f);
      EXPECT_FLOAT_EQ(v.uv.x, v.position.x == 100.f ? 0.f : 1.f);
    }
  it.preserveAspect = true;
  Recorder kept;
  paintImage(it, kept);
  EXPECT_NEAR(kept.area(), 100.f * 50.f, 1e-2f);
  EXPECT_TRUE(kept.within({100, 225}, {200, 275}));
  UiDrawItem plain = image();
  Recorder solid;
  paintImage(plain, solid);
  EXPECT_EQ(solid.states[0].second, FlatMode::Color);
}

TEST(PainterTest, TextIsOneRunOfGlyphQuadsAlongTheBaseline) {
  const Font* font = Font::fallback();
  ASSERT_NE(font, nullptr);
  UiDrawItem it;
  it.kind = UiDrawItem::Kind::Text;
  it.font = font;
  TextSettings settings;
  settings.fontSize = 20;
  settings.wrap = false;
  it.text = layoutText(font, "İş Ğ", settings, Vec2(0.f));
  it.box = {{0, 0}, {0, 0}};
  GlyphAtlas atlas(256);
  Recorder r;
  paintText(it, atlas, 2.f, r);  // 2 pixels per unit: glyphs made at 40 px
  ASSERT_EQ(r.states.size(), 1u);
  EXPECT_EQ(r.states[0].first, &atlas);
  EXPECT_EQ(r.states[0].second, FlatMode::Glyphs);
  ASSERT_EQ(r.tris.size(), 6u);  // three letters; the space has no quad
  float lastX = -1e9f;
  for (std::size_t q = 0; q < r.tris.size(); q += 2) {
    const float x = r.tris[q].v[0].position.x;
    EXPECT_GT(x, lastX);
    lastX = x;
  }
  // İ and Ğ reach above the cap height of 20 units x 0.73; ş hangs below the baseline.
  const float baseline = it.text.lines[0].baseline.y;
  EXPECT_GT(r.tris[0].v[1].position.y, baseline + 16.f);
  EXPECT_LT(r.tris[2].v[0].position.y, baseline - 2.f);
  EXPECT_GT(r.tris[4].v[1].position.y, baseline + 16.f);
  EXPECT_NE(atlas.glyph(*font, U'İ', 40), nullptr);
}

TEST(PainterTest, RasterSizesComeInSteps) {
  const std::pair<float, int> cases[] = {{2.f, 6},   {10.f, 10}, {13.4f, 13},  {24.f, 24},
                                         {25.f, 24}, {27.f, 28}, {100.f, 100}, {1000.f, 160}};
  for (auto [pixels, raster] : cases) EXPECT_EQ(rasterSize(pixels), raster) << pixels;
}

TEST(PainterTest, LinesAreRibbonsFacingTheEye) {
  Recorder r;
  paintLine({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 0.5f, Color{}, Vec3(5, 10, 0), r);
  ASSERT_EQ(r.tris.size(), 4u);
  // Seen from above, the first segment widens along z by exactly the width.
  EXPECT_NEAR(glm::distance(r.tris[0].v[0].position, r.tris[0].v[1].position), 0.5f, 1e-5f);
  EXPECT_NEAR(std::abs(r.tris[0].v[1].position.z - r.tris[0].v[0].position.z), 0.5f, 1e-5f);
  Recorder none;
  paintLine({{1, 1, 1}}, 0.5f, Color{}, Vec3(0), none);
  paintLine({{1, 1, 1}, {1, 1, 1}}, 0.5f, Color{}, Vec3(0), none);
  paintLine({{0, 0, 0}, {1, 0, 0}}, 0.f, Color{}, Vec3(0, 5, 0), none);
  EXPECT_TRUE(none.tris.empty());
}

TEST(PainterTest, ParticleDensityDrawsAnEvenShare) {
  Engine engine;
  auto& ps = engine.scene().createObject("fx").addComponent<ParticleSystem>();
  ps.playOnAwake = false;
  ps.emit(100);
  ASSERT_EQ(ps.particles().size(), 100u);
  for (auto [density, quads] : {std::pair{1.f, 100}, {0.75f, 75}, {0.5f, 50}, {0.25f, 25}, {0.f, 0}}) {
    Recorder r;
    paintParticles(ps, density, Vec3(1, 0, 0), Vec3(0, 1, 0), r);
    EXPECT_EQ(r.tris.size(), std::size_t(quads) * 2) << density;
  }
}

}  // namespace
}  // namespace kl
