/*
 * Checks which interface element lies under a screen point, and that components can ask this
 * during update(). Tests stack named boxes on one or more canvases, change order, visibility or
 * blocking, and compare the name found by elementAt(). Where canvases or boxes change between two
 * questions, layoutNow() runs first so that the answer reflects the new state. Screen canvases are
 * tested before world-space ones, which need a camera to be hit at all.
 */
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace kl {
namespace {

using test::UiWorld;
using Phase = Input::Touch::Phase;

// Turns a miss into the word "nothing", so hits and misses compare as plain strings; no box may
// use that name.
std::string nameAt(UiWorld& w, Vec2 p) {
  GameObject* o = w.ui.elementAt(p);
  return o ? o->name() : "nothing";
}

TEST(HitTest, FindsTheDeepestElementThroughNestedRectsAndCanvasScale) {
  UiWorld w({2560, 1440});
  GameObject& canvas = w.canvas();
  // The canvas's own size delta is zeroed, yet the boxes expected below still hang from the corner
  // of the full screen.
  canvas.getComponent<Rect>()->setSizeDelta({0, 0});
  // Anchored and pivoted at the upper right. The canvas scale is 2 here, so the corner is at (2560
  // - 20, 1440 - 40) and the size is 600x400 pixels.
  GameObject& panel = w.box(canvas, "Panel", {-10, -20}, {300, 200}, {1, 1});
  w.rect(panel).setPivot({1, 1});
  GameObject& inner = w.box(panel, "Inner", {0, 0}, {0, 0});
  w.rect(inner).stretch();
  w.rect(inner).setOffsetMin({10, 10});
  w.rect(inner).setOffsetMax({-10, -10});
  // Screen boxes: panel (1940, 1000)-(2540, 1400), inner (1960, 1020)-(2520, 1380).
  struct Case {
    Vec2 point;
    const char* name;
  } cases[] = {
      {{1945, 1005}, "Panel"},   {{2000, 1100}, "Inner"}, {{1940, 1000}, "Panel"},  // edges count
      {{2541, 1000}, "nothing"}, {{100, 100}, "nothing"},                           // the canvas object has no graphic
  };
  for (const Case& c : cases) EXPECT_EQ(nameAt(w, c.point), c.name) << c.point.x << "," << c.point.y;
}

TEST(HitTest, TopMostElementWins) {
  UiWorld w;
  // Made first but sorted higher: it is over the later canvas.
  GameObject& high = w.canvas("High", 5);
  w.box(high, "HighBox", {0, 0}, {100, 100});
  GameObject& low = w.canvas("Low", 0);
  // Fills the whole 1280x720 screen, so any point that misses the other boxes finds this one.
  GameObject& back = w.box(low, "Back", {0, 0}, {1280, 720});
  w.box(back, "Child", {300, 0}, {100, 100});  // children over their parent
  w.box(low, "First", {-300, 0}, {100, 100});
  // Covers x 310..410 while First covers 290..390: at 350 both are hit and the later one wins, at
  // 300 only First is there.
  w.box(low, "Second", {-280, 0}, {100, 100});  // later siblings over earlier ones
  w.ui.layoutNow();

  EXPECT_EQ(nameAt(w, {640, 360}), "HighBox");
  EXPECT_EQ(nameAt(w, {940, 360}), "Child");
  EXPECT_EQ(nameAt(w, {350, 360}), "Second");
  EXPECT_EQ(nameAt(w, {300, 360}), "First");
  EXPECT_EQ(nameAt(w, {100, 100}), "Back");

  // Now below the Low canvas at 0, so Back covers the box that was on top.
  high.getComponent<Canvas>()->setSortOrder(-1);
  w.ui.layoutNow();
  EXPECT_EQ(nameAt(w, {640, 360}), "Back");
}

TEST(HitTest, EqualSortOrdersStackInSceneOrderAndHiddenCanvasesDoNotCatch) {
  UiWorld w;
  GameObject& first = w.canvas("First");
  w.box(first, "FirstBox", {0, 0}, {100, 100});
  GameObject& second = w.canvas("Second");
  w.box(second, "SecondBox", {0, 0}, {100, 100});
  // Switching the first off and on again must not lift it over the second.
  first.setActive(false);
  first.setActive(true);
  w.ui.layoutNow();
  EXPECT_EQ(nameAt(w, {640, 360}), "SecondBox");

  // Here the canvas component is switched off while its object stays active; further down it is
  // the object that is switched off. Both must stop the boxes from catching.
  second.getComponent<Canvas>()->setEnabled(false);
  w.ui.layoutNow();
  EXPECT_EQ(nameAt(w, {640, 360}), "FirstBox");
  first.setActive(false);
  w.ui.layoutNow();
  EXPECT_EQ(nameAt(w, {640, 360}), "nothing");
  // With First removed for good, a new layout must neither find it nor lose the canvas that
  // remains.
  w.scene().removeNow(first);
  second.getComponent<Canvas>()->setEnabled(true);
  w.ui.layoutNow();
  EXPECT_EQ(nameAt(w, {640, 360}), "SecondBox");
}

TEST(HitTest, HiddenTransparentAndNonBlockingElementsLetThePointerThrough) {
  struct Case {
    const char* what;
    std::function<void(GameObject& top, GameObject& wrapper)> change;
    const char* hit;
  } cases[] = {
      {"unchanged", [](GameObject&, GameObject&) {}, "Top"},
      {"object hidden", [](GameObject& t, GameObject&) { t.setActive(false); }, "Under"},
      {"parent hidden", [](GameObject&, GameObject& g) { g.setActive(false); }, "Under"},
      {"image disabled", [](GameObject& t, GameObject&) { t.getComponent<Image>()->setEnabled(false); }, "Under"},
      {"no raycast target", [](GameObject& t, GameObject&) { t.getComponent<Image>()->raycastTarget = false; },
       "Under"},
      {"group alpha 0", [](GameObject&, GameObject& g) { g.addComponent<CanvasGroup>().alpha = 0; }, "Under"},
      {"group not blocking", [](GameObject&, GameObject& g) { g.addComponent<CanvasGroup>().blocksRaycasts = false; },
       "Under"},
      {"group disabled",
       [](GameObject&, GameObject& g) {
         // A disabled group has no effect, so its alpha of 0 is ignored.
         auto& group = g.addComponent<CanvasGroup>();
         group.alpha = 0;
         group.setEnabled(false);
       },
       "Top"},
      {"half alpha groups",
       [](GameObject& t, GameObject& g) {
         // The alphas multiply to 0.25; only a product of 0 lets the pointer through.
         g.addComponent<CanvasGroup>().alpha = 0.5f;
         t.addComponent<CanvasGroup>().alpha = 0.5f;
       },
       "Top"},
      // A fully transparent image still catches: invisible blockers are made that way.
      {"transparent colour", [](GameObject& t, GameObject&) { t.getComponent<Image>()->color.a = 0; }, "Top"},
      {"zero size",
       [](GameObject& t, GameObject&) {
         // A width of 0 leaves no area to hit, whatever the height.
         t.getComponent<Rect>()->setSizeDelta({0, 50});
       },
       "Under"},
      {"label target",
       [](GameObject& t, GameObject&) {
         // With the image out of the way, the label alone has to catch the pointer.
         t.getComponent<Image>()->raycastTarget = false;
         t.addComponent<Label>().setText("label");
       },
       "Top"},
  };
  for (const Case& c : cases) {
    UiWorld w;
    GameObject& canvas = w.canvas();
    w.box(canvas, "Under", {0, 0}, {400, 400});
    // Made without an image, so the wrapper catches nothing itself and only passes its state on to
    // Top.
    GameObject& wrapper = w.box(canvas, "Wrapper", {0, 0}, {200, 200}, Vec2(0.5f), false);
    GameObject& top = w.box(wrapper, "Top", {0, 0}, {100, 100});
    // Applied before the layout, so the case is tested as if the scene had been built that way.
    c.change(top, wrapper);
    w.ui.layoutNow();
    EXPECT_EQ(nameAt(w, {640, 360}), c.hit) << c.what;
  }
}

TEST(HitTest, WorldSpaceCanvasesAreHitThroughTheCameraRayBelowScreenCanvases) {
  UiWorld w;
  auto worldCanvas = [&](const std::string& name, float z) -> GameObject& {
    GameObject& c = w.canvas(name);
    c.getComponent<Canvas>()->setRenderMode(RenderMode::WorldSpace);
    c.transform().setPosition({6.4f, 3.6f, z});
    // At this scale 100 canvas units are one world unit, so each box reaches 0.5 units from its
    // centre.
    c.transform().setLocalScale(Vec3(0.01f));
    w.rect(c).setSizeDelta({200, 200});
    w.box(c, name + "Box", {0, 0}, {100, 100});
    return c;
  };
  worldCanvas("Far", 5);
  w.ui.layoutNow();
  EXPECT_EQ(nameAt(w, {640, 360}), "nothing") << "no camera, no world hits";

  // The main camera: orthographic, looking along +Z at the canvases, 100 pixels per unit.
  GameObject& eye = w.scene().createObject("Camera");
  eye.transform().setPosition({6.4f, 3.6f, -10});
  Camera& camera = eye.addComponent<Camera>();
  camera.orthographic = true;
  // Half the visible height in world units: 720 pixels over 7.2 units gives the 100 pixels per
  // unit. The camera shares x and y with the canvases, so they appear at the screen centre.
  camera.orthographicSize = 3.6f;
  EXPECT_EQ(nameAt(w, {640, 360}), "FarBox");
  // The opposite direction: from an element to the screen point where a click would reach it.
  const auto clickPoint = w.ui.screenPointOf(*w.scene().find("Far/FarBox"));
  ASSERT_TRUE(clickPoint);
  EXPECT_NEAR(clickPoint->x, 640, 1e-2);
  EXPECT_NEAR(clickPoint->y, 360, 1e-2);
  EXPECT_EQ(nameAt(w, {700, 360}), "nothing");  // 0.6 units right of the centre, the box is 0.5 wide each way

  // 13 units from the camera while Far is 15 away, so the ray meets this box first.
  worldCanvas("Near", 3);
  w.ui.layoutNow();
  EXPECT_EQ(nameAt(w, {640, 360}), "NearBox");

  GameObject& screen = w.canvas("Screen");
  w.box(screen, "Overlay", {0, 0}, {50, 50});
  w.ui.layoutNow();
  EXPECT_EQ(nameAt(w, {640, 360}), "Overlay");
}

// Records, in update(), what the interface says about this frame's pointers.
class OverProbe : public Component {
 public:
  // One entry per frame; finger 9 is an id that no test puts down.
  std::vector<bool> mouse, finger3, finger4, finger9;
  void update() override {
    UiSystem* ui = engine().module<UiSystem>();
    mouse.push_back(ui->isPointerOverUi());
    finger3.push_back(ui->isPointerOverUi(3));
    finger4.push_back(ui->isPointerOverUi(4));
    finger9.push_back(ui->isPointerOverUi(9));
  }
};

TEST(HitTest, UpdateKnowsWhetherThisFramesPressIsOverTheInterface) {
  UiWorld w;
  GameObject& canvas = w.canvas();
  w.box(canvas, "Button", {0, 0}, {100, 100});
  OverProbe& probe = w.scene().createObject("probe").addComponent<OverProbe>();

  w.press({640, 360});
  w.release({640, 360});
  w.press({10, 10});
  // Three input steps give three entries. The first is already true, so the pointer has been
  // placed before update() runs in the frame of the press.
  EXPECT_EQ(probe.mouse, (std::vector<bool>{true, true, false}));

  probe.mouse.clear();
  // The mouse is kept off the button, so a true answer for finger 3 cannot come from it.
  w.input().pointerPosition = {10, 10};
  // Both fingers begin in the same frame, one on the button and one off it, and must get separate
  // answers.
  w.input().touches = {{3, {650, 350}, {0, 0}, Phase::Began}, {4, {10, 10}, {0, 0}, Phase::Began}};
  w.frame();
  EXPECT_EQ(probe.finger3.back(), true);
  EXPECT_EQ(probe.finger4.back(), false);
  EXPECT_EQ(probe.finger9.back(), false);
  EXPECT_EQ(probe.mouse.back(), false);
}

}  // namespace
}  // namespace kl
