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

std::vector<const Component*> sources(const std::vector<UiDrawItem>& items) {
  std::vector<const Component*> out;
  for (const UiDrawItem& i : items) out.push_back(i.source);
  return out;
}

TEST(DrawList, WorldFirstThenScreenCanvasesBySortOrderParentsBeforeChildren) {
  UiWorld w;
  GameObject& top = w.canvas("Top", 2);
  Image& topImage = *w.box(top, "TopBox", {0, 0}, {10, 10}).getComponent<Image>();
  GameObject& hud = w.canvas("Hud", 0);
  GameObject& panel = w.box(hud, "Panel", {0, 0}, {300, 100});
  Label& label = w.box(panel, "Text", {0, 0}, {300, 100}, Vec2(0.5f), false).addComponent<Label>();
  label.text = "x2";
  GameObject& sign = w.canvas("Sign");
  sign.getComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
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
  image.setFillAmount(1.5f);
  button.addComponent<Button>().interactable = false;

  auto items = w.ui.drawList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].color, (Color{1, 0, 0, 0.125f}));
  EXPECT_EQ(items[0].fillAmount, 1.f);
  EXPECT_EQ(items[0].fillMethod, FillMethod::Horizontal);
  // Corners in screen pixels: 100x50 canvas units are 200x100 pixels at this screen size.
  EXPECT_NEAR(items[0].corners[0].x, 1180, 1e-3);
  EXPECT_NEAR(items[0].corners[2].y, 770, 1e-3);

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
  w.box(w.canvas("High", 9), "Cover", {0, 0}, {10, 10});
  w.frame();
  d.show();

  const auto& items = w.ui.drawList();
  ASSERT_EQ(items.size(), 2u + 6u);
  const UiDrawItem& highItem = items[2 + 4];
  EXPECT_EQ(highItem.color, d.selectedItemColor);
  EXPECT_EQ(items[2 + 5].text.lines[0].text, "High");
  EXPECT_NEAR(highItem.corners[2].y, 340 - 2 * 40, 1e-3);  // third item below the field
  d.hide();
  EXPECT_EQ(w.ui.drawList().size(), 2u);
}

// Draws a frame-time style label every frame, sized from the screen.
class Overlay : public Component {
 public:
  void drawGui() override {
    UiSystem& ui = *engine().module<UiSystem>();
    const int h = static_cast<int>(ui.screenSize().y);
    GuiStyle style;
    style.fontSize = static_cast<float>(h * 4 / 100);
    style.color = {0, 0, 0.5f, 1};
    const float height = static_cast<float>(h * 2 / 100);
    ui.guiLabel({{0, ui.screenSize().y - height}, {ui.screenSize().x, height}}, "16.7 ms (60 fps)", style);
  }
};

TEST(GuiLabel, LabelsFromDrawGuiLastOneFrame) {
  UiWorld w({1920, 1080});
  Overlay& overlay = w.scene().createObject("Fps").addComponent<Overlay>();
  w.frame();
  w.frame();
  ASSERT_EQ(w.ui.guiItems().size(), 1u);
  const UiDrawItem& it = w.ui.guiItems()[0];
  EXPECT_EQ(it.text.fontSize, 43);
  EXPECT_EQ(it.box.size.y, 21);
  EXPECT_EQ(it.corners[1], Vec3(0, 1080, 0));
  ASSERT_EQ(it.text.lines.size(), 1u);
  EXPECT_EQ(it.text.lines[0].text, "16.7 ms (60 fps)");
  overlay.setEnabled(false);
  w.frame();
  EXPECT_TRUE(w.ui.guiItems().empty());
}

}  // namespace
}  // namespace kl
