/*
 * Checks what the interface hands to the renderer: which items are listed, in which order, and
 * with what colour, fill, text and corners. Tests compose canvases and labels, ask for the draw
 * list and compare it with the components that should have produced it. One test compares the full
 * list with its split into a world part, where plain rectangles become quads, and a screen part.
 * The last test covers labels issued from drawGui(), which are kept in a separate list. Corners
 * run from lower left to upper left, upper right and lower right.
 */
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Label.h"
#include "engine/ui/WorldLabel.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace kl {
namespace {

using test::UiWorld;

// Reduces a list to its source components, so that order and completeness can be checked in one
// comparison.
std::vector<const Component*> sources(const std::vector<UiDrawItem>& items) {
  std::vector<const Component*> out;
  for (const UiDrawItem& i : items) out.push_back(i.source);
  return out;
}

TEST(DrawList, WorldFirstThenScreenCanvasesBySortOrderParentsBeforeChildren) {
  UiWorld w;
  // Made first but sorted highest, so it has to come last; the world canvas and the popup are made
  // later and have to come first.
  GameObject& top = w.canvas("Top", 2);
  Image& topImage = *w.box(top, "TopBox", {0, 0}, {10, 10}).getComponent<Image>();
  GameObject& hud = w.canvas("Hud", 0);
  GameObject& panel = w.box(hud, "Panel", {0, 0}, {300, 100});
  Label& label = w.box(panel, "Text", {0, 0}, {300, 100}, Vec2(0.5f), false).addComponent<Label>();
  label.text = "x2";
  GameObject& sign = w.canvas("Sign");
  sign.getComponent<Canvas>()->setRenderMode(RenderMode::WorldSpace);
  Image& signImage = *w.box(sign, "SignBox", {0, 0}, {10, 10}).getComponent<Image>();
  WorldLabel& popup = w.scene().createObject("Popup").addComponent<WorldLabel>();
  popup.text = "+40";
  w.scene().createObject("Silent").addComponent<WorldLabel>();  // no text: nothing to draw

  const auto& items = w.ui.drawList();
  EXPECT_EQ(sources(items),
            (std::vector<const Component*>{&popup, &signImage, panel.getComponent<Image>(), &label, &topImage}));
  EXPECT_TRUE(items[0].worldSpace);
  EXPECT_TRUE(items[1].worldSpace);
  EXPECT_FALSE(items[2].worldSpace);
  EXPECT_EQ(items[4].sortOrder, 2);
  const UiDrawItem& text = items[3];
  EXPECT_EQ(text.kind, UiDrawItem::Kind::Text);
  ASSERT_EQ(text.text.lines.size(), 1u);
  EXPECT_EQ(text.text.fontSize, 24);
  EXPECT_TRUE(text.font);
  EXPECT_EQ(items[0].text.lines[0].text, "+40");
}

TEST(DrawList, ColourMultipliesTintAndNestedGroupAlphasAndLeavesOutInvisibleItems) {
  UiWorld w({2560, 1440});
  GameObject& canvas = w.canvas();
  GameObject& outer = w.box(canvas, "Outer", {0, 0}, {400, 400}, Vec2(0.5f), false);
  outer.addComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& inner = w.box(outer, "Inner", {0, 0}, {400, 400}, Vec2(0.5f), false);
  inner.addComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& button = w.box(inner, "Button", {0, 0}, {100, 50});
  Image& image = *button.getComponent<Image>();
  image.color = {1, 0, 0, 1};
  image.imageType = ImageType::Filled;
  image.fillMethod = FillMethod::Horizontal;
  // Goes through the setter, which clamps 1.5 to 1.
  image.setFillAmount(1.5f);
  button.addComponent<Button>().interactable = false;

  auto items = w.ui.drawList();
  ASSERT_EQ(items.size(), 1u);
  // Alpha is the button's disabled tint times both groups: 0.5 * 0.5 * 0.5 = 0.125. Red is not
  // dimmed.
  EXPECT_EQ(items[0].color, (Color{1, 0, 0, 0.125f}));
  EXPECT_EQ(items[0].fillAmount, 1.f);
  EXPECT_EQ(items[0].fillMethod, FillMethod::Horizontal);
  // Corners in screen pixels: 100x50 canvas units are 200x100 pixels at this screen size.
  EXPECT_NEAR(items[0].corners[0].x, 1180, 1e-3);
  // Corner 2 is the upper right one: the centre at y 720 plus half of 100 pixels gives 770.
  EXPECT_NEAR(items[0].corners[2].y, 770, 1e-3);

  // One group at 0 makes the whole product 0, and the item is left out instead of being listed as
  // transparent.
  inner.getComponent<CanvasGroup>()->alpha = 0;
  EXPECT_TRUE(w.ui.drawList().empty());
}

TEST(DrawList, OpenDropdownListDrawsOverEverything) {
  UiWorld w;
  GameObject& low = w.canvas("Low", 0);
  GameObject& field = w.box(low, "Quality", {0, 0}, {200, 40});
  Dropdown& d = field.addComponent<Dropdown>();
  d.options = {"Low", "Medium", "High"};
  d.value = 2;
  // Sorted at 9, far over the dropdown's own canvas, so the open list has to rise above it.
  w.box(w.canvas("High", 9), "Cover", {0, 0}, {10, 10});
  w.frame();
  d.show();

  const auto& items = w.ui.drawList();
  // Two items for the field and the cover, then a background and a text for each of the three
  // options. The third option's pair is therefore at 2 + 4 and 2 + 5.
  ASSERT_EQ(items.size(), 2u + 6u);
  const UiDrawItem& highItem = items[2 + 4];
  EXPECT_EQ(highItem.color, d.selectedItemColor);
  EXPECT_EQ(items[2 + 5].text.lines[0].text, "High");
  // The field's lower edge is at 360 - 20 = 340, and two items of 40 lie above the third, so its
  // top is at 260.
  EXPECT_NEAR(highItem.corners[2].y, 340 - 2 * 40, 1e-3);  // third item below the field
  d.hide();
  EXPECT_EQ(w.ui.drawList().size(), 2u);
}

void expectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// The renderer draws the world part with the scene and the screen part over it: together they
// are the whole list in its order, the world-space plain rectangles as instanced quads (runs
// broken where another item lies between) with the geometry their items would have had.
TEST(DrawList, WorldPartDrawsPlainRectanglesAsQuadsInOrderAndScreenPartTheRest) {
  UiWorld w;
  WorldLabel& popup = w.scene().createObject("Popup").addComponent<WorldLabel>();
  popup.text = "+40";
  GameObject& bar = w.canvas("Bar");
  bar.getComponent<Canvas>()->setRenderMode(RenderMode::WorldSpace);
  bar.transform().setPosition({3, 2, 1});
  // Position, tilt and scale together make the corner comparison below cover the full transform,
  // not just flat offsets.
  bar.transform().setRotation(glm::angleAxis(glm::radians(55.f), Vec3(1, 0, 0)));
  bar.transform().setLocalScale(Vec3(0.012f));
  GameObject& back = w.box(bar, "Back", {0, 0}, {110, 16});
  GameObject& fill = w.box(back, "Fill", {0, 0}, {100, 10});
  // Halves the width through the transform, separately from the fill amount, so the quad must
  // carry both.
  fill.transform().setLocalScale({0.5f, 1, 1});
  Image& filled = *fill.getComponent<Image>();
  filled.color = {0.3f, 0.8f, 0.3f, 1};
  filled.imageType = ImageType::Filled;
  filled.fillMethod = FillMethod::Horizontal;
  filled.fillAmount = 0.4f;
  Image& dial = *w.box(bar, "Dial", {0, 30}, {20, 20}).getComponent<Image>();
  dial.imageType = ImageType::Filled;  // radial: drawn as an item
  w.box(bar, "Caption", {0, 50}, {100, 20}, Vec2(0.5f), false).addComponent<Label>().text = "Boss";
  w.box(bar, "Badge", {0, 70}, {10, 10});
  GameObject& hud = w.canvas("Hud");
  Image& hudImage = *w.box(hud, "Panel", {0, 0}, {300, 100}).getComponent<Image>();

  // Held by value, so the pointers taken into it below stay good across the worldDraw() and
  // screenDraw() calls.
  const std::vector<UiDrawItem> all = w.ui.drawList();
  const UiDrawList& world = w.ui.worldDraw();
  using K = UiDrawItem::Kind;
  std::vector<K> kinds;
  for (const UiDrawItem& it : world.items()) kinds.push_back(it.kind);
  // Popup, then back and fill as one run, the dial, the caption, and the badge as a second run.
  // The dial and the caption break the run, since merging the badge into the first would draw it
  // too early.
  EXPECT_EQ(kinds, (std::vector<K>{K::Text, K::Quads, K::Image, K::Text, K::Quads}));
  ASSERT_EQ(world.quads().size(), 3u);
  // Ranges are half open: [0, 2) holds back and fill, [2, 3) the badge.
  EXPECT_EQ(world.items()[1].quadBegin, 0u);
  EXPECT_EQ(world.items()[1].quadEnd, 2u);
  EXPECT_EQ(world.items()[2].source, &dial);
  EXPECT_EQ(world.items()[4].quadBegin, 2u);
  EXPECT_EQ(world.items()[4].quadEnd, 3u);
  // The same rectangles as the items of the whole list: back, fill, badge.
  const UiDrawItem* items[] = {&all[1], &all[2], &all[5]};
  // An image that is not filled carries 1, so one quad layout serves both kinds.
  const float fills[] = {1.f, 0.4f, 1.f};
  for (int i = 0; i < 3; ++i) {
    const UiQuad& q = world.quads()[static_cast<std::size_t>(i)];
    const UiDrawItem& it = *items[i];
    // A quad is its lower left corner plus two edge vectors, which add up to the item's other
    // corners.
    expectNear(q.origin, it.corners[0], "lower left");
    expectNear(q.origin + q.up, it.corners[1], "upper left");
    expectNear(q.origin + q.right, it.corners[3], "lower right");
    EXPECT_FLOAT_EQ(q.fill, fills[i]);
    EXPECT_EQ(q.color, Vec4(it.color.r, it.color.g, it.color.b, it.color.a));
  }
  EXPECT_EQ(all[2].source, &filled);

  const UiDrawList& screen = w.ui.screenDraw();
  EXPECT_EQ(sources(screen.items()), std::vector<const Component*>{&hudImage});
  EXPECT_TRUE(screen.quads().empty());
  EXPECT_EQ(all.back().source, &hudImage);
}

// Draws a frame-time style label every frame, sized from the screen.
class Overlay : public Component {
 public:
  void drawGui() override {
    UiSystem& ui = *engine().module<UiSystem>();
    const int h = static_cast<int>(ui.screenSize().y);
    GuiStyle style;
    // The division is done in integers before the cast: at height 1080 this is 4320 / 100 = 43,
    // and the label height below is 2160 / 100 = 21.
    style.fontSize = static_cast<float>(h * 4 / 100);
    style.color = {0, 0, 0.5f, 1};
    const float height = static_cast<float>(h * 2 / 100);
    // The box starts at 1080 - 21 = 1059 and so ends exactly at the top of the screen.
    ui.guiLabel({{0, ui.screenSize().y - height}, {ui.screenSize().x, height}}, "16.7 ms (60 fps)", style);
  }
};

TEST(GuiLabel, LabelsFromDrawGuiLastOneFrame) {
  UiWorld w({1920, 1080});
  Overlay& overlay = w.scene().createObject("Fps").addComponent<Overlay>();
  w.frame();
  // A second frame shows that labels replace those of the frame before instead of piling up.
  w.frame();
  ASSERT_EQ(w.ui.guiItems().size(), 1u);
  const UiDrawItem& it = w.ui.guiItems()[0];
  EXPECT_EQ(it.text.fontSize, 43);
  EXPECT_EQ(it.box.size.y, 21);
  EXPECT_EQ(it.corners[1], Vec3(0, 1080, 0));
  ASSERT_EQ(it.text.lines.size(), 1u);
  EXPECT_EQ(it.text.lines[0].text, "16.7 ms (60 fps)");
  // A disabled component no longer gets drawGui(), so the next frame has nothing to list.
  overlay.setEnabled(false);
  w.frame();
  EXPECT_TRUE(w.ui.guiItems().empty());
}

}  // namespace
}  // namespace kl
