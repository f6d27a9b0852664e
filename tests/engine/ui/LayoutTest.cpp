/*
 * Checks how canvas scale, nested rects and layout groups turn into boxes on the screen. The
 * layout tests build a small scene in a UiWorld, call layoutNow() and compare the resulting boxes
 * with numbers worked out by hand. Positions are in screen pixels with y pointing up, so a box's
 * min is its lower left corner. Changes to a rect, a group or the screen size are read back only
 * after another layoutNow().
 */
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kl {
namespace {

using test::UiWorld;

void expectBox(const Box& b, Vec2 min, Vec2 size, const char* what = "") {
  EXPECT_NEAR(b.min.x, min.x, 1e-3) << what;
  EXPECT_NEAR(b.min.y, min.y, 1e-3) << what;
  EXPECT_NEAR(b.size.x, size.x, 1e-3) << what;
  EXPECT_NEAR(b.size.y, size.y, 1e-3) << what;
}

// The ratios to a 1280x720 reference are blended as logarithms. For 2560x720 at match 0.5 they are
// 2 and 1, whose base-2 logs 1 and 0 average 0.5, giving 2^0.5; a linear blend would give 1.5.
TEST(CanvasScale, BlendsWidthAndHeightMatchOnALogScale) {
  struct Case {
    Vec2 screen;
    float match;
    float scale;
  } cases[] = {
      {{1280, 720}, 0.5f, 1.f},
      {{2560, 1440}, 0.f, 2.f},
      {{2560, 1440}, 1.f, 2.f},
      {{1920, 720}, 0.f, 1.5f},
      {{1920, 720}, 1.f, 1.f},
      {{2560, 720}, 0.5f, std::sqrt(2.f)},
      {{640, 720}, 0.5f, std::sqrt(0.5f)},
      {{0, 0}, 0.5f, 1.f},  // a screen not known yet
  };
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.scaleFor(c.screen), c.scale, 1e-5) << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  // The same screen would give 2 in the default mode; a constant pixel size ignores it.
  Canvas fixed;
  fixed.scaleMode = ScaleMode::ConstantPixelSize;
  fixed.scaleFactor = 3.f;
  EXPECT_FLOAT_EQ(fixed.scaleFor({2560, 1440}), 3.f);
}

TEST(RectLayout, NestedRectsLandOnScreenPixelsThroughTheCanvasScale) {
  UiWorld w({2560, 1440});  // twice the reference: one canvas unit is two pixels
  GameObject& canvas = w.canvas();
  GameObject& panel = w.box(canvas, "Panel", {-10, -20}, {300, 200}, {1, 1});
  w.rect(panel).setPivot({1, 1});
  GameObject& inner = w.box(panel, "Inner", {0, 0}, {0, 0});
  w.rect(inner).stretch();
  w.rect(inner).setOffsetMin({10, 10});
  w.rect(inner).setOffsetMax({-10, -10});
  // A health-bar fill: pinned to the left edge, shrunk by its local scale.
  GameObject& fill = w.box(inner, "Fill", {0, 0}, {100, 40}, {0, 0.5f});
  w.rect(fill).setPivot({0, 0.5f});
  fill.transform().setLocalScale({0.5f, 1, 1});
  w.ui.layoutNow();

  // In canvas units the panel's upper right corner is at (1270, 700), so its min is (970, 500),
  // doubled to pixels. The inner rect is 10 units smaller on each side. The fill is 50 units wide
  // after its local scale, 100 pixels, and its left edge stays put because the pivot lies on it.
  expectBox(w.rect(canvas).screenBox(), {0, 0}, {2560, 1440}, "canvas");
  EXPECT_FLOAT_EQ(w.rect(canvas).size().x, 1280.f);
  expectBox(w.rect(panel).screenBox(), {1940, 1000}, {600, 400}, "panel");
  expectBox(w.rect(inner).screenBox(), {1960, 1020}, {560, 360}, "inner");
  EXPECT_FLOAT_EQ(w.rect(inner).size().x, 280.f);
  expectBox(w.rect(fill).screenBox(), {1960, 1160}, {100, 80}, "fill");
  // The transform holds the pivot's place: world position is the screen position.
  EXPECT_NEAR(fill.transform().position().x, 1960.f, 1e-3);
  EXPECT_NEAR(fill.transform().position().y, 1200.f, 1e-3);

  w.setScreen({1280, 720});
  w.ui.layoutNow();
  expectBox(w.rect(panel).screenBox(), {970, 500}, {300, 200}, "panel at the reference size");
}

TEST(RectLayout, WorldSpaceCanvasPlacesElementsInItsLocalPlane) {
  UiWorld w;
  GameObject& canvas = w.canvas();
  canvas.getComponent<Canvas>()->setRenderMode(RenderMode::WorldSpace);
  canvas.transform().setPosition({10, 2, 0});
  canvas.transform().setLocalScale(Vec3(0.01f));
  w.rect(canvas).setSizeDelta({200, 100});
  w.rect(canvas).setPivot({0.5f, 0});
  GameObject& corner = w.box(canvas, "Corner", {0, 0}, {50, 20}, {0, 1});
  w.rect(corner).setPivot({0, 1});
  w.ui.layoutNow();

  // The canvas spans 200 x 100 units at 0.01, so 2 x 1 in the world, with its pivot at the middle
  // of the bottom edge. Its upper left corner is therefore (9, 3), and the 50 x 20 child hangs
  // from there. Corner 0 is the lower left, corner 2 the upper right.
  const auto c = w.rect(corner).corners();
  EXPECT_NEAR(glm::length(c[0] - Vec3(9.f, 2.8f, 0)), 0.f, 1e-5);
  EXPECT_NEAR(glm::length(c[2] - Vec3(9.5f, 3.f, 0)), 0.f, 1e-5);
  // The canvas keeps the transform it was given.
  EXPECT_EQ(canvas.transform().position(), Vec3(10, 2, 0));
}

// A panel with four children of different sizes, so that a swapped order or a wrong size shows up
// in the numbers.
struct Row {
  UiWorld w;
  GameObject* panel;
  std::vector<GameObject*> kids;
  Row() {
    GameObject& canvas = w.canvas();
    panel = &w.box(canvas, "Panel", {0, 0}, {400, 100});  // screen box (440, 310) 400x100
    for (Vec2 size : {Vec2(50, 20), Vec2(60, 30), Vec2(70, 40), Vec2(40, 10)})
      kids.push_back(&w.box(*panel, "Kid", {0, 0}, size));
  }
  Box box(std::size_t i) { return w.rect(*kids[i]).screenBox(); }
};

// The active children take 50 + 60 + 40 plus two gaps of 5, 160 in all. Padding leaves 390 x 95,
// so the centred run starts at 450 + (390 - 160) / 2 = 565. The loose child keeps its own centred
// place under every alignment.
TEST(LayoutGroups, HorizontalPlacesActiveChildrenInOrderByAlignment) {
  struct Case {
    Alignment alignment;
    Vec2 firstMin;
  } cases[] = {
      {Alignment::UpperLeft, {450, 385}},
      {Alignment::MiddleCenter, {565, 347.5f}},
      {Alignment::LowerRight, {680, 310}},
  };
  for (const Case& c : cases) {
    Row r;
    auto& group = r.panel->addComponent<HorizontalLayoutGroup>();
    group.padding = {10, 0, 5, 0};
    group.spacing = 5;
    group.childAlignment = c.alignment;
    r.kids[2]->setActive(false);
    GameObject& loose = r.w.box(*r.panel, "Loose", {0, 0}, {10, 10});
    r.w.rect(loose).setIgnoreLayout(true);
    r.w.ui.layoutNow();

    const char* name = kAlignmentNames[static_cast<int>(c.alignment)].data();
    expectBox(r.box(0), c.firstMin, {50, 20}, name);
    EXPECT_NEAR(r.box(1).min.x, c.firstMin.x + 55, 1e-3) << name;
    EXPECT_NEAR(r.box(3).min.x, c.firstMin.x + 120, 1e-3) << name;  // the inactive child takes no room
    expectBox(r.w.rect(loose).screenBox(), {635, 355}, {10, 10}, "ignores layout");
  }
}

TEST(LayoutGroups, VerticalRunsTopDownAndCanControlWidth) {
  Row r;
  auto& group = r.panel->addComponent<VerticalLayoutGroup>();
  group.padding = {10, 10, 0, 0};
  group.spacing = 2;
  group.childControlWidth = true;
  r.w.ui.layoutNow();
  // Widths become 400 less 20 of padding, heights stay. Going down from the panel's top at 410,
  // the first child starts at 410 - 20 = 390, the next at 390 - 2 - 30 = 358.
  expectBox(r.box(0), {450, 390}, {380, 20});
  expectBox(r.box(1), {450, 358}, {380, 30});
  expectBox(r.box(2), {450, 316}, {380, 40});

  group.reverseArrangement = true;
  r.w.ui.layoutNow();
  // Bottom to top; the run is 6 units taller than the panel and keeps its top alignment.
  expectBox(r.box(0), {450, 304}, {380, 20});
  expectBox(r.box(1), {450, 326}, {380, 30});
}

TEST(LayoutGroups, GridFillsRowsFromTheStartCorner) {
  Row r;
  r.w.box(*r.panel, "Kid4", {0, 0}, {1, 1});
  auto& grid = r.panel->addComponent<GridLayoutGroup>();
  grid.cellSize = {100, 40};
  grid.spacing = {10, 10};
  r.w.ui.layoutNow();  // three columns fit in 400
  const GameObject* kid4 = r.panel->child(4);
  // Cells replace the children's own sizes, even the 1 x 1 one. A fourth column would need 4 * 100
  // + 3 * 10 = 430 units, so child 3 opens the second row, 50 units lower.
  expectBox(r.box(0), {440, 370}, {100, 40});
  expectBox(r.box(2), {660, 370}, {100, 40});
  expectBox(r.box(3), {440, 320}, {100, 40});
  expectBox(kid4->getComponent<Rect>()->screenBox(), {550, 320}, {100, 40});

  // Two columns from the right put child 0 in the right cell, yet the block itself still starts at
  // the panel's left edge. Child 4 lands in a third row, which runs below the panel's bottom at
  // 310.
  grid.constraint = GridConstraint::FixedColumnCount;
  grid.constraintCount = 2;
  grid.startCorner = GridCorner::UpperRight;
  r.w.ui.layoutNow();
  expectBox(r.box(0), {550, 370}, {100, 40});
  expectBox(r.box(1), {440, 370}, {100, 40});
  expectBox(kid4->getComponent<Rect>()->screenBox(), {550, 270}, {100, 40});
}

}  // namespace
}  // namespace kl
