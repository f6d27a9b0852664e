/*
 * Checks the UI components from the content side: first that registration makes them findable by
 * name with the methods content can bind, then that a HUD written as JSON loads and reacts to the
 * pointer. The second test writes a small project to a temporary directory, loads the project,
 * builds its scene, hands that to the engine and then clicks through it. Its steps share state:
 * the slider value and the title text left by one click are the starting point of the next check,
 * so their order matters.
 */
#include "engine/content/ContentDatabase.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Label.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTypes.h"
#include "engine/ui/WorldLabel.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TempDir.h"

#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace kl {
namespace {

TEST(UiTypes, RegistersEveryComponentWithItsBindableMethods) {
  // Both tests register the types themselves so that either can run alone; when they share a
  // process, the second call has to be harmless.
  registerUiTypes();
  const TypeRegistry& r = TypeRegistry::instance();
  for (const char* name :
       {"Canvas", "Rect", "CanvasGroup", "Image", "Label", "Button", "Slider", "Dropdown", "HorizontalLayoutGroup",
        "VerticalLayoutGroup", "GridLayoutGroup", "PointerEvents", "WorldLabel"})
    EXPECT_TRUE(r.findComponent(name)) << name;
  // param is the kind of argument a binding hands to the method. The HUD below leans on the Float
  // entry of Slider.SetValue twice: once with a stored -10, once with a dropdown's index.
  struct Case {
    const char* type;
    const char* method;
    CallArg::Kind param;
  } cases[] = {
      {"Button", "Click", CallArg::Kind::None},          {"Button", "SetInteractable", CallArg::Kind::Bool},
      {"Slider", "SetValue", CallArg::Kind::Float},      {"Dropdown", "SetValue", CallArg::Kind::Int},
      {"Dropdown", "Show", CallArg::Kind::None},         {"Label", "SetText", CallArg::Kind::String},
      {"Label", "SetEnabled", CallArg::Kind::Bool},      {"Image", "SetFillAmount", CallArg::Kind::Float},
      {"CanvasGroup", "SetAlpha", CallArg::Kind::Float}, {"WorldLabel", "SetText", CallArg::Kind::String},
  };
  for (const Case& c : cases) {
    const MethodInfo* m = r.findComponent(c.type)->method(c.method);
    // Stops here on a missing method, because the next line dereferences m.
    ASSERT_TRUE(m) << c.type << "." << c.method;
    EXPECT_EQ(m->param, c.param) << c.type << "." << c.method;
  }
  EXPECT_TRUE(findResourceLoader("sprite"));
  EXPECT_TRUE(findResourceLoader("font"));
}

// A small HUD written as an author would write it, loaded by the real content reader and
// played with the pointer.
const char* kHud = R"({"objects": [
  {"name": "HUD", "components": [{"type": "Canvas", "sortOrder": 1, "matchWidthOrHeight": 1}, {"type": "Rect"}],
   "children": [
    {"name": "Speed", "components": [
      {"type": "Rect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-10, -10],
       "sizeDelta": [64, 64]},
      {"type": "Image", "sprite": "sprites/icon.png", "color": "#ffd700", "imageType": "Filled", "fillMethod": "Radial360"},
      {"type": "Button", "colors": {"disabledColor": [1, 1, 1, 0.25]},
       "onClick": [{"target": "HUD/Volume", "component": "Slider", "method": "SetValue", "args": [-10]}]}]},
    {"name": "Volume", "components": [
      {"type": "Rect", "anchoredPosition": [0, -100], "sizeDelta": [300, 30]}, {"type": "Image"},
      {"type": "Slider", "minValue": -30, "maxValue": 0, "wholeNumbers": true, "value": -30,
       "direction": "LeftToRight", "fillRect": "HUD/Volume/Fill"}],
     "children": [{"name": "Fill", "components": [{"type": "Rect"}, {"type": "Image", "raycastTarget": false}]}]},
    {"name": "Title", "components": [
      {"type": "Rect", "anchoredPosition": [0, 200], "sizeDelta": [400, 50]},
      {"type": "Label", "text": "Dalga", "font": "fonts/bold.ttf", "bestFit": true, "maxSize": 30,
       "alignment": "MiddleCenter", "color": [0, 0, 0.5, 1]}]},
    {"name": "Lang", "components": [
      {"type": "Rect", "anchoredPosition": [-400, 0], "sizeDelta": [200, 40]}, {"type": "Image"},
      {"type": "Dropdown", "options": ["English", "Türkçe"], "captionText": "HUD/Title",
       "onValueChanged": [{"target": "HUD/Volume", "component": "Slider", "method": "SetValue"}]}]},
    {"name": "Row", "components": [
      {"type": "Rect", "anchoredPosition": [0, -250], "sizeDelta": [600, 80]},
      {"type": "HorizontalLayoutGroup", "spacing": 4, "padding": {"left": 2}, "childAlignment": "MiddleLeft"},
      {"type": "CanvasGroup", "alpha": 0.5, "interactable": false}],
     "children": [{"name": "Cell", "components": [{"type": "Rect", "sizeDelta": [64, 64]}, {"type": "Image"},
                                                  {"type": "Button"}, {"type": "PointerEvents",
        "pressed": [{"target": "HUD/Title", "component": "Label", "method": "SetText", "args": ["pressed"]}]}]}]}
   ]},
  {"name": "Popup", "components": [{"type": "WorldLabel", "text": "+40", "faceColor": [1, 0, 0, 1], "fontSize": 0.4}]}
]})";

TEST(UiContent, AuthoredHudLoadsAndPlays) {
  registerUiTypes();
  test::TempDir dir;
  dir.write("project.json", R"({"layers": ["Default"], "tags": [], "scenes": ["scenes/hud.json"]})");
  dir.write("scenes/hud.json", kHud);
  // Neither stbi_write_png nor copy_file creates missing directories, so both must exist before
  // the files are written.
  std::filesystem::create_directories(dir.path() / "sprites");
  std::filesystem::create_directories(dir.path() / "fonts");
  const unsigned char pixel[4 * 4 * 4] = {};
  // The last argument is the row stride in bytes: 4 pixels of 4 channels make 16.
  ASSERT_TRUE(stbi_write_png((dir.str() + "/sprites/icon.png").c_str(), 4, 4, 4, pixel, 16));
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", dir.path() / "fonts/bold.ttf");

  test::UiWorld w;
  ContentDatabase db(w.engine, dir.str());
  ContentErrors errors;
  ASSERT_TRUE(db.loadProject(errors)) << errors.text();
  std::unique_ptr<Scene> scene = db.buildScene("scenes/hud.json", 0, errors);
  ASSERT_TRUE(scene) << errors.text();
  w.engine.setScene(std::move(scene));
  // Looked up only after the scene has been handed over; the references taken from it below stay
  // good as long as this scene remains the engine's.
  Scene& s = w.scene();

  Slider& volume = *s.find("HUD/Volume")->getComponent<Slider>();
  Label& title = *s.find("HUD/Title")->getComponent<Label>();
  EXPECT_EQ(s.find("HUD/Speed")->getComponent<Image>()->sprite->width(), 4);
  EXPECT_EQ(title.alignment, Alignment::MiddleCenter);
  // The authored text is "Dalga"; the dropdown names this label as its captionText and has
  // replaced it with option 0 before the first frame() call below.
  EXPECT_EQ(title.text, "English") << "the dropdown's caption shows its option";

  w.frame();
  const std::optional<Vec2> speed = w.ui.screenPointOf(*s.find("HUD/Speed"));
  ASSERT_TRUE(speed);
  // The rect is 64 wide, pinned by its top right corner 10 units in from the screen's, so its
  // centre is 10 + 32 = 42 from both edges: 1280 - 42 = 1238 and 720 - 42 = 678.
  EXPECT_EQ(*speed, Vec2(1238, 678));
  w.click(*speed);
  // The button's onClick carries the fixed argument -10, which lies within the slider's range of
  // -30 to 0 and so arrives unchanged.
  EXPECT_EQ(volume.value, -10.f);
  // The fill's right anchor is the value's share of the range: (-10 - -30) / (0 - -30) = 20 / 30.
  EXPECT_EQ(s.find("HUD/Volume/Fill")->getComponent<Rect>()->anchorMax().x, 20.f / 30.f);

  // Lang sits 400 left of the centre of a 1280 x 720 screen: 640 - 400 = 240, at half height 360.
  // Y grows upwards, so the next click at 280 is below it.
  w.click({240, 360});  // the dropdown opens
  w.click({240, 280});  // the second item below it: Türkçe, index 1, passed on to the slider
  EXPECT_EQ(title.text, "Türkçe");
  // The binding has no args of its own, so the index 1 is passed. That is above the slider's
  // maximum and is clamped to 0, which still differs from the -10 set before.
  EXPECT_EQ(volume.value, 0.f);

  // The row's canvas group fades and locks its cell, but the cell still takes presses.
  const Vec3 cell = s.find("HUD/Row/Cell")->getComponent<Rect>()->center();
  // Row is 600 wide and centred at 640, so its left edge is 340; the left padding of 2 and half
  // the cell's 64 follow. Vertically the cell is centred in the row, at 360 - 250 = 110.
  EXPECT_EQ(Vec2(cell), Vec2(340 + 2 + 32, 110));
  w.press(Vec2(cell));
  // The press reaches PointerEvents although the group has interactable set to false; that flag
  // only shows in the button's isInteractable() below.
  EXPECT_EQ(title.text, "pressed");
  EXPECT_FALSE(s.find("HUD/Row/Cell")->getComponent<Button>()->isInteractable());

  const auto& items = w.ui.drawList();
  ASSERT_FALSE(items.empty());
  // The popup stands outside the HUD's canvas, which has sortOrder 1, and its item must come first
  // in the list, ahead of all the HUD's items.
  EXPECT_EQ(items.front().source, s.find("Popup")->getComponent<WorldLabel>());
  // With bestFit the size is chosen to suit the rect, and maxSize 30 is its upper limit.
  EXPECT_LE(title.resolvedFontSize(), 30);
}

}  // namespace
}  // namespace kl
