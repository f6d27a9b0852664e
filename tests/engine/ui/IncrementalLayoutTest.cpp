#include "engine/anim/AnimationClip.h"
#include "engine/anim/PropertyBinding.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTypes.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kl {
namespace {

using test::UiWorld;

// A scene like a battle's: a screen-space panel, a group around a world-space canvas, and
// world-space health bars (back and fill) on moving "enemies".
struct Battle {
  UiWorld w;
  GameObject& hud = w.canvas("HUD");
  GameObject& panel = w.box(hud, "Panel", {-10, 20}, {300, 200}, {1, 0});
  GameObject& a = w.box(panel, "A", {0, 0}, {100, 40});
  GameObject& b = w.box(panel, "B", {0, 50}, {100, 40});
  GameObject& hidden = w.box(panel, "Hidden", {0, -50}, {120, 40});
  GameObject& grouped = w.scene().createObject("Grouped");
  CanvasGroup& group = grouped.addComponent<CanvasGroup>();
  GameObject& sign = w.canvas("Sign");
  GameObject& signText = w.box(sign, "Text", {0, 0}, {80, 30});
  std::vector<GameObject*> enemies, fills;

  Battle() {
    hidden.setActive(false);
    sign.transform().setParent(&grouped.transform());
    sign.getComponent<Canvas>()->setRenderMode(RenderMode::WorldSpace);
    for (int i = 0; i < 3; ++i) {
      GameObject& e = w.scene().createObject("Enemy" + std::to_string(i));
      GameObject& bar = w.scene().createObject("Bar", &e);
      bar.addComponent<Canvas>().setRenderMode(RenderMode::WorldSpace);
      bar.addComponent<Rect>().setSizeDelta({110, 16});
      GameObject& back = w.box(bar, "Back", {0, 0}, {0, 0});
      w.rect(back).stretch();
      GameObject& fill = w.box(back, "Fill", {2, 0}, {-4, -4});
      w.rect(fill).setAnchorMin({0, 0});
      w.rect(fill).setAnchorMax({1, 1});
      w.rect(fill).setPivot({0, 0.5f});
      enemies.push_back(&e);
      fills.push_back(&fill);
    }
    w.frame();
  }
};

// What a layout left behind, in the frame and on the objects, to compare an incremental pass
// with a full one.
struct Result {
  struct Node {
    const GameObject* object;
    int canvas;
    Vec2 size;
    Vec3 local;
    float alpha;
    bool operator==(const Node&) const = default;
  };
  std::vector<const Canvas*> canvases;
  std::vector<std::size_t> ends;
  std::vector<Node> nodes;
  bool operator==(const Result&) const = default;
};

Result read(const UiFrame& f) {
  Result r;
  for (const UiCanvasEntry& c : f.canvases) {
    r.canvases.push_back(c.canvas.get());
    r.ends.push_back(c.end);
  }
  for (const UiNode& n : f.nodes)
    r.nodes.push_back({n.object.get(), n.canvas, n.rect->size(), n.object->transform().localPosition(), n.group.alpha});
  return r;
}

// After each change the incremental layout must leave what a full layout of the changed scene
// leaves (run second, so that it cannot hide what the first one missed), and it must have been
// told of every canvas that a check of them all finds changed.
TEST(IncrementalLayout, FollowsEveryKindOfChangeLikeAFullPass) {
  struct Case {
    const char* what;
    std::function<void(Battle&)> change;
  } cases[] = {
      {"anchored position",
       [](Battle& s) {
         s.w.rect(s.a).setAnchoredPosition({33, s.w.rect(s.a).anchoredPosition().y});
       }},
      {"size of a bar",
       [](Battle& s) {
         s.enemies[1]->child(0)->getComponent<Rect>()->setSizeDelta({60, 20});
       }},
      {"pivot",
       [](Battle& s) {
         s.w.rect(*s.fills[2]).setPivot({1, 0.5f});
       }},
      {"anchors",
       [](Battle& s) {
         s.w.rect(s.panel).setAnchorMax({1, 1});
       }},
      {"one component of a field",
       [](Battle& s) {
         s.w.rect(*s.fills[0]).setAnchorMin({0, 0.5f});
       }},
      {"transform moved by hand",
       [](Battle& s) {
         s.b.transform().setLocalPosition({5, 5, 0});
       }},
      {"shown and hidden in one frame",
       [](Battle& s) {
         s.hidden.setActive(true);
         s.a.setActive(false);
       }},
      {"sibling order",
       [](Battle& s) {
         s.a.transform().setParent(&s.sign.transform(), false);
         s.a.transform().setParent(&s.panel.transform(), false);
       }},
      {"parent", [](Battle& s) { s.b.transform().setParent(&s.enemies[0]->child(0)->transform(), false); }},
      {"rect added", [](Battle& s) { s.w.scene().createObject("New", s.enemies[2]->child(0)).addComponent<Rect>(); }},
      {"removed", [](Battle& s) { s.w.scene().remove(*s.enemies[0]); }},
      {"screen size",
       [](Battle& s) {
         s.w.setScreen({1920, 1080});
       }},
      {"canvas scale", [](Battle& s) { s.hud.getComponent<Canvas>()->matchWidthOrHeight = 1.f; }},
      {"sort order", [](Battle& s) { s.hud.getComponent<Canvas>()->setSortOrder(-3); }},
      {"render mode", [](Battle& s) { s.hud.getComponent<Canvas>()->setRenderMode(RenderMode::WorldSpace); }},
      {"canvas disabled", [](Battle& s) { s.enemies[1]->child(0)->getComponent<Canvas>()->setEnabled(false); }},
      {"group above a canvas", [](Battle& s) { s.group.alpha = 0.5f; }},
      {"group disabled", [](Battle& s) { s.group.setEnabled(false); }},
      {"control added", [](Battle& s) { s.b.addComponent<Button>(); }},
      // The bars' canvases are checked only when told of a change: every way of writing what
      // their layout reads must tell.
      {"bar's fill moved by hand",
       [](Battle& s) {
         s.fills[1]->transform().setLocalPosition({7, 1, 0});
       }},
      {"bar's fill moved in world space",
       [](Battle& s) {
         s.fills[0]->transform().translate({0.5f, 0, 0});
       }},
      {"bar's back hidden", [](Battle& s) { s.enemies[2]->child(0)->child(0)->setActive(false); }},
      {"bar's fill without its image", [](Battle& s) { s.fills[2]->getComponent<Image>()->setEnabled(false); }},
      {"bar's offsets",
       [](Battle& s) {
         s.w.rect(*s.fills[0]).setOffsetMin({5, 3});
       }},
      {"bar's far offsets",
       [](Battle& s) {
         s.w.rect(*s.fills[1]).setOffsetMax({-9, -1});
       }},
      {"bar's fill stretched", [](Battle& s) { s.w.rect(*s.fills[2]).stretch(); }},
      {"bar's anchors",
       [](Battle& s) {
         s.w.rect(*s.fills[1]).setAnchors({0.25f, 0}, {0.75f, 1});
       }},
      {"bar's fill out of a layout group", [](Battle& s) { s.w.rect(*s.fills[0]).setIgnoreLayout(true); }},
      {"bar's own size",
       [](Battle& s) {
         s.enemies[0]->child(0)->getComponent<Rect>()->setSizeDelta({90, 10});
       }},
      {"bar's sort order", [](Battle& s) { s.enemies[1]->child(0)->getComponent<Canvas>()->setSortOrder(4); }},
      {"bar's render mode",
       [](Battle& s) { s.enemies[2]->child(0)->getComponent<Canvas>()->setRenderMode(RenderMode::ScreenSpace); }},
      {"bar's size by an animation track",
       [](Battle& s) {
         std::string error;
         const AnimationTrack track{"Bar/Back/Fill", "Rect.sizeDelta", {{0.f, {-20.f, -6.f}}}};
         const PropertyBinding b = PropertyBinding::resolve(*s.enemies[1], track, error);
         ASSERT_TRUE(b.valid()) << error;
         b.write(std::vector<float>{-20.f, -6.f});
       }},
      {"bar's canvas order by an animation track",
       [](Battle& s) {
         std::string error;
         const AnimationTrack track{"Bar", "Canvas.sortOrder", {{0.f, {2.f}}}};
         const PropertyBinding b = PropertyBinding::resolve(*s.enemies[0], track, error);
         ASSERT_TRUE(b.valid()) << error;
         b.write(std::vector<float>{2.f});
       }},
  };
  registerUiTypes();  // the animation tracks find components by their registered names
  UiLayout::setCrossCheck(true);
  for (const Case& c : cases) {
    Battle s;
    s.w.setScreen({1280, 720});
    s.w.ui.layoutNow();
    c.change(s);
    s.w.frame();  // removals land at the end of a frame
    s.w.ui.layoutNow();
    const Result incremental = read(s.w.ui.frame());
    std::string missed;
    EXPECT_EQ(UiLayout::takeCrossCheckMisses(&missed), 0u) << c.what << ": " << missed;
    UiFrame full;
    UiLayout::run(s.w.scene(), s.w.ui.screenSize(), full);
    EXPECT_EQ(incremental, read(full)) << c.what;
  }
  UiLayout::setCrossCheck(false);
}

TEST(IncrementalLayout, LaysOutOnlyWhatChanged) {
  Battle s;
  s.w.ui.layoutNow();
  s.w.ui.layoutNow();
  EXPECT_FALSE(s.w.ui.layoutStats().full);
  EXPECT_EQ(s.w.ui.layoutStats().canvasesLaidOut, 0u);
  // Unchanged bars are not even looked at: only the screen canvas and the one under a group.
  EXPECT_FALSE(s.w.ui.layoutStats().checkedEvery);
  EXPECT_EQ(s.w.ui.layoutStats().canvasesChecked, 2u);

  // Enemies walking and their fills shrinking move and scale transforms, not layouts.
  for (GameObject* e : s.enemies) e->transform().setPosition({3, 0, 7});
  s.fills[1]->transform().setLocalScale({0.25f, 1, 1});
  s.w.frame();
  EXPECT_EQ(s.w.ui.layoutStats().canvasesLaidOut, 0u);
  EXPECT_FALSE(s.w.ui.layoutStats().full);

  s.w.rect(*s.fills[1]).setSizeDelta({-8, -8});
  s.w.ui.layoutNow();
  EXPECT_EQ(s.w.ui.layoutStats().canvasesLaidOut, 1u);
  EXPECT_EQ(s.w.ui.layoutStats().canvasesChecked, 3u);
  EXPECT_FALSE(s.w.ui.layoutStats().full);
  EXPECT_FLOAT_EQ(s.w.rect(*s.fills[1]).size().x, 102.f);

  // A canvas holding a control is laid out every time: its tint follows plain fields.
  Button& button = s.a.addComponent<Button>();
  s.w.ui.layoutNow();
  button.interactable = false;
  s.w.ui.layoutNow();
  EXPECT_EQ(s.w.ui.layoutStats().canvasesLaidOut, 1u);
  EXPECT_EQ(s.a.getComponent<Image>()->tint(), button.colors.disabledColor);
}

// When the layout cannot know it heard everything, it checks every canvas and still finds the
// change: more told at once than it keeps, or another layout (a full pass for a test or a tool)
// took what was told.
TEST(IncrementalLayout, ChecksEveryCanvasWhenWhatWasToldIsLost) {
  struct Case {
    const char* what;
    std::function<void(Battle&)> lose;
  } cases[] = {
      {"too much told",
       [](Battle& s) {
         for (int i = 0; i < 40000; ++i) s.w.rect(s.signText).setSizeDelta({80.f + static_cast<float>(i % 2), 30.f});
       }},
      {"taken by another layout",
       [](Battle& s) {
         UiFrame other;
         UiLayout::run(s.w.scene(), s.w.ui.screenSize(), other);
       }},
  };
  for (const Case& c : cases) {
    Battle s;
    s.w.ui.layoutNow();
    s.w.rect(*s.fills[2]).setSizeDelta({-30, -4});
    c.lose(s);
    s.w.ui.layoutNow();
    EXPECT_TRUE(s.w.ui.layoutStats().checkedEvery) << c.what;
    EXPECT_FALSE(s.w.ui.layoutStats().full) << c.what;
    EXPECT_FLOAT_EQ(s.w.rect(*s.fills[2]).size().x, 80.f) << c.what;
    // What is told after that is heard again.
    s.w.rect(*s.fills[0]).setSizeDelta({-10, -4});
    s.w.ui.layoutNow();
    EXPECT_FALSE(s.w.ui.layoutStats().checkedEvery) << c.what;
    EXPECT_FLOAT_EQ(s.w.rect(*s.fills[0]).size().x, 100.f) << c.what;
  }
}

TEST(IncrementalLayout, DrawListFollowsATextChangeAndTheBarsFollowTheirEnemies) {
  Battle s;
  Label& label = s.signText.addComponent<Label>();
  label.text = "one";
  const auto texts = [&] {
    std::vector<std::string> out;
    for (const UiDrawItem& it : s.w.ui.drawList())
      if (it.kind == UiDrawItem::Kind::Text)
        for (const auto& line : it.text.lines) out.push_back(line.text);
    return out;
  };
  EXPECT_EQ(texts(), std::vector<std::string>{"one"});
  label.text = "two";
  EXPECT_EQ(texts(), std::vector<std::string>{"two"});

  s.enemies[2]->transform().setPosition({40, 0, 2});
  float left = 0.f;
  for (const UiDrawItem& it : s.w.ui.drawList())
    if (it.source == s.fills[2]->getComponent<Image>()) left = it.corners[0].x;
  EXPECT_NEAR(left, 40.f - 53.f, 1e-3f);
}

}  // namespace
}  // namespace kl
