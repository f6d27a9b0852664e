/*
 * Drives buttons, sliders, dropdowns and pointer events with simulated mouse and finger input and
 * checks the callbacks that come out. Fixtures derived from UiWorld build a small scene, and their
 * constructors hook the controls to journals and value lists that the tests compare afterwards.
 * Calls bound by content travel through bind() into a Recorder, while code listeners write to the
 * fixture's own lists, so the two routes can be told apart. Boxes are placed relative to the
 * canvas centre, which is screen point (640, 360), and the expected hits and values follow from
 * that.
 */
#include "engine/core/Methods.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kl {
namespace {

using test::UiWorld;
using Phase = Input::Touch::Phase;
using Journal = std::vector<std::string>;

// The target of content-bound calls.
class Recorder : public Component {
 public:
  Journal journal;
  void ping() { journal.push_back("content"); }
  // std::to_string writes six decimals, so 0.25 is logged as "content 0.250000"; expectations have
  // to be built with the same function.
  void number(float v) { journal.push_back("content " + std::to_string(v)); }
  void index(int v) { journal.push_back("content " + std::to_string(v)); }
  // The names registered here are the ones bind() searches for, so both sides must spell them
  // alike.
  static void methods(Methods& m) {
    m("Ping", &Recorder::ping);
    m("Number", &Recorder::number);
    m("Index", &Recorder::index);
  }
};

// A call as the content loader would build it.
SceneCall bind(Recorder& r, const std::string& method) {
  // A SceneCall stores a pointer into this list. Being static and const, the list is built on the
  // first call and its entries stay put for all later ones; a local list would leave those
  // pointers dangling.
  static const std::vector<MethodInfo> infos = [] {
    Methods m;
    Recorder::methods(m);
    return m.list();
  }();
  SceneCall c;
  c.target = Ref<Object>(&r);
  // A name that matches no entry leaves the method pointer as it was, while methodName still
  // carries the text.
  for (const MethodInfo& i : infos)
    if (i.name == method) c.method = &i;
  c.methodName = method;
  return c;
}

// Members are initialised from top to bottom, so the canvas must be declared before the boxes and
// the boxes before their buttons. A reports to both rec and clicks, B to clicks alone. The
// listeners capture this, so a fixture has to stay where it was built.
struct Buttons : UiWorld {
  Recorder& rec = scene().createObject("rec").addComponent<Recorder>();
  // The member hides the base function of the same name, hence the qualified call.
  GameObject& canvas = UiWorld::canvas();
  GameObject& a = box(canvas, "A", {0, 0}, {100, 100});  // screen (590, 310)-(690, 410)
  GameObject& b = box(canvas, "B", {300, 0}, {100, 100});
  Button& buttonA = a.addComponent<Button>();
  Button& buttonB = b.addComponent<Button>();
  Journal clicks;
  Buttons() {
    buttonA.onClick.push_back(bind(rec, "Ping"));
    buttonA.addListener([this] { clicks.push_back("A"); });
    buttonB.addListener([this] { clicks.push_back("B"); });
  }
};

// kA and kB are the centres of the two boxes (640 + 300 = 940); kOutside touches neither.
constexpr Vec2 kA{640, 360}, kB{940, 360}, kOutside{100, 100};

TEST(Button, ClickRunsContentCallsThenCodeListeners) {
  Buttons w;
  // Writing into the recorder's own journal puts both kinds of call in one list, which makes their
  // order visible.
  w.buttonA.addListener([&] { w.rec.journal.push_back("code"); });
  w.click(kA);
  EXPECT_EQ(w.rec.journal, (Journal{"content", "code"}));
  EXPECT_EQ(w.clicks, (Journal{"A"}));
}

TEST(Button, ClickNeedsPressAndReleaseOverTheSameButton) {
  struct Case {
    const char* what;
    std::vector<Vec2> path;  // press at the first point, move through the middle ones, release at the last
    Journal clicks;
  } cases[] = {
      {"tap", {kA, kA}, {"A"}},
      {"released outside", {kA, kOutside}, {}},
      {"pressed outside", {kOutside, kA}, {}},
      {"slid to another button", {kA, kB}, {}},
      {"left and came back", {kA, kOutside, kA}, {"A"}},
  };
  for (const Case& c : cases) {
    // A fresh world per case keeps the clicks and the pressed state of one path out of the next.
    Buttons w;
    w.press(c.path.front());
    // With two points the loop does not run and the release follows the press directly; with three
    // it moves once, to the middle point.
    for (std::size_t i = 1; i + 1 < c.path.size(); ++i) w.moveTo(c.path[i]);
    w.release(c.path.back());
    EXPECT_EQ(w.clicks, c.clicks) << c.what;
  }
}

TEST(Button, NonInteractableButtonIgnoresClicksAndShowsHalfAlpha) {
  Buttons w;
  w.buttonA.interactable = false;
  w.click(kA);
  // The direct call must be refused as well as the pointer click.
  w.buttonA.click();
  EXPECT_TRUE(w.clicks.empty());
  EXPECT_TRUE(w.rec.journal.empty());
  EXPECT_FLOAT_EQ(w.a.getComponent<Image>()->tint().a, 0.5f);

  // The button itself allows clicks again, so from here on it is the group alone that refuses
  // them.
  w.buttonA.interactable = true;
  auto& group = w.canvas.addComponent<CanvasGroup>();
  group.interactable = false;
  w.click(kA);
  EXPECT_TRUE(w.clicks.empty()) << "a canvas group above says no";
  EXPECT_FLOAT_EQ(w.a.getComponent<Image>()->tint().a, 0.5f);

  group.interactable = true;
  w.press(kA);
  w.ui.layoutNow();
  EXPECT_EQ(w.a.getComponent<Image>()->tint(), w.buttonA.colors.pressedColor);
  w.release(kA);
  EXPECT_EQ(w.clicks, (Journal{"A"}));
  // The pointer still rests on A after the release, yet the look goes back to normalColor.
  w.ui.layoutNow();
  EXPECT_EQ(w.a.getComponent<Image>()->tint(), w.buttonA.colors.normalColor);
}

TEST(Button, CopyKeepsContentCallsButNotCodeListeners) {
  Buttons w;
  GameObject& copy = w.scene().instantiate(w.a, &w.canvas);
  // Moves the copy off the original, to a centre at x 640 - 300 = 340, so that the click below can
  // reach only the copy. Its content call still targets the same recorder.
  copy.getComponent<Rect>()->setAnchoredPosition({-300, 0});
  w.click({340, 360});
  EXPECT_EQ(w.rec.journal, (Journal{"content"}));
  EXPECT_TRUE(w.clicks.empty());
  EXPECT_EQ(copy.getComponent<Button>()->listenerCount(), 0u);
}

TEST(Button, TouchesAndMouseOfOnePressClickOnce) {
  Buttons w;
  // The desktop platform delivers the mouse as the first touch as well.
  w.input().pointerHeld = w.input().pointerPressed = true;
  w.input().pointerPosition = kA;
  // Finger 0 repeats the press the mouse already reports at the same point; treating them as two
  // pointers would log A twice.
  w.finger(0, kA, Phase::Began);
  w.input().pointerHeld = false;
  w.input().pointerReleased = true;
  w.finger(0, kA, Phase::Ended);
  EXPECT_EQ(w.clicks, (Journal{"A"}));
}

TEST(Button, EachFingerIsItsOwnPointer) {
  Buttons w;
  w.finger(1, kA, Phase::Began);
  w.finger(2, kB, Phase::Began);
  // Finger 2 still holds B here, so lifting finger 1 must click A and leave the other press alone.
  w.finger(1, kA, Phase::Ended);
  EXPECT_EQ(w.clicks, (Journal{"A"}));
  w.finger(2, kB, Phase::Ended);
  EXPECT_EQ(w.clicks, (Journal{"A", "B"}));

  // A finger that disappears without ending is cancelled: no click, no pressed look.
  w.finger(3, kA, Phase::Began);
  EXPECT_TRUE(w.buttonA.isPressed());
  // The finger drops out of the list with no Ended phase; the next frame has to notice that it is
  // missing.
  w.input().touches.clear();
  w.frame();
  EXPECT_FALSE(w.buttonA.isPressed());
  EXPECT_EQ(w.clicks, (Journal{"A", "B"}));
}

// The track is 200 wide and starts at x 540, so a press at x gives (x - 540) / 200: 590 is 0.25,
// 690 is 0.75, and 900 is clamped to 1.
struct Sliders : UiWorld {
  Recorder& rec = scene().createObject("rec").addComponent<Recorder>();
  GameObject& canvas = UiWorld::canvas();
  GameObject& track = box(canvas, "Slider", {0, 0}, {200, 20});  // screen x 540..740
  Slider& slider = track.addComponent<Slider>();
  std::vector<float> values;
  Sliders() {
    slider.onValueChanged.push_back(bind(rec, "Number"));
    slider.addListener([this](float v) { values.push_back(v); });
  }
};

TEST(Slider, PressAndDragSetTheValueAndReportEachChange) {
  Sliders w;
  w.press({590, 360});
  EXPECT_FLOAT_EQ(w.slider.value, 0.25f);
  w.moveTo({690, 380});  // off the track vertically still follows along it
  EXPECT_FLOAT_EQ(w.slider.value, 0.75f);
  w.moveTo({690, 380});  // no movement, no report
  w.moveTo({900, 360});
  EXPECT_FLOAT_EQ(w.slider.value, 1.f);
  w.release({900, 360});
  w.moveTo({540, 360});  // released: moving no longer drags
  EXPECT_EQ(w.values, (std::vector<float>{0.25f, 0.75f, 1.f}));
  EXPECT_EQ(w.rec.journal.size(), 3u);
  EXPECT_EQ(w.rec.journal[0], "content " + std::to_string(0.25f));

  w.slider.interactable = false;
  // This press would give 0.25 if the slider still took input.
  w.press({590, 360});
  EXPECT_FLOAT_EQ(w.slider.value, 1.f);
}

TEST(Slider, SetValueClampsRoundsAndReportsOnlyChanges) {
  Sliders w;
  w.slider.minValue = -30;
  w.slider.maxValue = 0;
  w.slider.wholeNumbers = true;
  // Rounds to -12 and is reported. The 5 below is clamped to 0 and reported, and the last call
  // changes the value silently, which leaves two entries.
  w.slider.setValue(-12.4f);
  w.slider.setValue(-12.2f);  // rounds to the same value
  w.slider.setValue(5);
  w.slider.setValueWithoutNotify(-30);
  EXPECT_FLOAT_EQ(w.slider.value, -30.f);
  EXPECT_EQ(w.values, (std::vector<float>{-12.f, 0.f}));
  // (600 - 540) / 200 = 0.3, and -30 + 0.3 * 30 = -21.
  w.press({600, 360});  // 30 % along
  EXPECT_EQ(w.values.back(), -21.f);
}

TEST(Slider, FillAndHandleFollowTheValueInsideTheSlideArea) {
  Sliders w;
  GameObject& area = w.box(w.track, "Handle Slide Area", {0, 0}, {0, 0}, Vec2(0.5f), false);
  w.rect(area).stretch();
  w.rect(area).setOffsetMin({20, 0});
  w.rect(area).setOffsetMax({-20, 0});  // screen x 560..720
  GameObject& handle = w.box(area, "Handle", {0, 0}, {10, 0});
  GameObject& fill = w.box(w.track, "Fill", {0, 0}, {0, 0});
  w.slider.handleRect = w.rect(handle);
  w.slider.fillRect = w.rect(fill);
  // Measured over the slide area this is (600 - 560) / 160 = 0.25; over the whole track it would
  // be 0.3. The handle then lands at 560 + 0.25 * 160 = 600, back under the pointer.
  w.press({600, 360});
  EXPECT_FLOAT_EQ(w.slider.value, 0.25f);
  w.ui.layoutNow();
  EXPECT_FLOAT_EQ(w.rect(fill).anchorMax().x, 0.25f);
  EXPECT_NEAR(w.rect(handle).center().x, 600.f, 1e-3);
}

// Builds on Buttons so that button A lies beneath the field and would show a click that falls
// through.
struct Dropdowns : Buttons {
  GameObject& field = box(canvas, "Language", {0, 0}, {200, 40});  // over A; screen y 340..380
  Dropdown& dropdown = field.addComponent<Dropdown>();
  Label& caption = box(field, "Caption", {0, 0}, {200, 40}).addComponent<Label>();
  std::vector<int> values;
  Dropdowns() {
    dropdown.options = {"English", "Türkçe"};
    dropdown.captionText = caption;
    dropdown.onValueChanged.push_back(bind(rec, "Index"));
    dropdown.addListener([this](int v) { values.push_back(v); });
    // Options and caption were assigned directly, so the caption needs this call to show the
    // option for value 0.
    dropdown.refreshShownValue();
  }
};

TEST(Dropdown, ClickOpensTheListAndAClickedItemBecomesTheValue) {
  Dropdowns w;
  EXPECT_EQ(w.caption.text, "English");
  w.click({640, 360});
  EXPECT_TRUE(w.dropdown.isShown());
  EXPECT_TRUE(w.clicks.empty()) << "the dropdown is over button A";
  // Items are 40 high and hang below the field: item 0 covers y 300..340 and item 1 y 260..300.
  w.click({640, 280});  // item 1: y 260..300, over nothing else
  EXPECT_FALSE(w.dropdown.isShown());
  EXPECT_EQ(w.dropdown.value, 1);
  EXPECT_EQ(w.caption.text, "Türkçe");
  EXPECT_EQ(w.values, (std::vector<int>{1}));
  EXPECT_EQ(w.rec.journal, (Journal{"content 1"}));
}

TEST(Dropdown, PressOutsideTheOpenListClosesItAndGoesNowhereElse) {
  Dropdowns w;
  w.click({640, 360});
  w.click(kB);
  EXPECT_FALSE(w.dropdown.isShown());
  EXPECT_TRUE(w.clicks.empty());
  EXPECT_TRUE(w.ui.isPointerOverUi()) << "the list's blocker covers the screen";
  // The same click again: the first was used up closing the list, this one reaches B.
  w.click(kB);
  EXPECT_EQ(w.clicks, (Journal{"B"}));
}

TEST(Dropdown, SetValueClampsAndReportsOnlyChanges) {
  Dropdowns w;
  w.dropdown.setValue(1);
  w.dropdown.setValue(7);  // clamped to 1: no change
  // Clamped to 0, which is a change and is reported. The silent call after it still updates the
  // caption.
  w.dropdown.setValue(-2);
  w.dropdown.setValueWithoutNotify(1);
  EXPECT_EQ(w.values, (std::vector<int>{1, 0}));
  EXPECT_EQ(w.caption.text, "Türkçe");
  // Without options no index is valid: the value falls back to 0 and the caption goes empty.
  w.dropdown.options.clear();
  w.dropdown.setValue(3);
  EXPECT_EQ(w.dropdown.value, 0);
  EXPECT_EQ(w.caption.text, "");
}

struct Cards : UiWorld {
  GameObject& canvas = UiWorld::canvas();
  GameObject& card = box(canvas, "Card", {0, 0}, {200, 200});  // screen (540, 260)-(740, 460)
  GameObject& icon = box(card, "Icon", {0, 0}, {50, 50});
  PointerEvents& events = card.addComponent<PointerEvents>();
  Journal seen;
  Cards() {
    events.addPressedListener([this] { seen.push_back("pressed"); });
    events.addLeftListener([this] { seen.push_back("left"); });
  }
};

TEST(PointerEvents, PressedOnDownAndLeftWhenTheMouseMovesOff) {
  Cards w;
  w.moveTo({560, 300});
  w.press({640, 360});  // on the icon, a child without events of its own
  // From the icon to the bare card: the pointer is still inside the card's element tree, so
  // nothing is left yet.
  w.moveTo({700, 300});
  EXPECT_EQ(w.seen, (Journal{"pressed"}));
  w.moveTo({100, 100});
  EXPECT_EQ(w.seen, (Journal{"pressed", "left"}));
  w.release({100, 100});
  EXPECT_EQ(w.seen, (Journal{"pressed", "left"}));
}

// A mouse that rests keeps what it was over without a new hit test, but not past that element
// being switched off: then it is tested again and is over nothing.
TEST(PointerEvents, ARestingMouseIsOverNothingOnceTheCardUnderItIsSwitchedOff) {
  Cards w;
  w.moveTo({640, 360});
  w.frame();
  w.frame();
  EXPECT_TRUE(w.ui.isPointerOverUi());
  EXPECT_EQ(w.seen, (Journal{}));
  w.card.setActive(false);
  w.frame();
  EXPECT_FALSE(w.ui.isPointerOverUi());
  w.card.setActive(true);  // a resting pointer sees it come back once it moves
  w.frame();
  EXPECT_FALSE(w.ui.isPointerOverUi());
  // One pixel of movement is enough to cause a new hit test.
  w.moveTo({641, 360});
  EXPECT_TRUE(w.ui.isPointerOverUi());
}

TEST(PointerEvents, LiftedFingerLeaves) {
  Cards w;
  w.finger(5, {640, 360}, Phase::Began);
  w.finger(5, {650, 370}, Phase::Moved);
  EXPECT_EQ(w.seen, (Journal{"pressed"}));
  // The last point is still on the card, but a lifted finger is over nothing, so the card is left.
  // The extra frame below must not report that twice.
  w.finger(5, {650, 370}, Phase::Ended);
  EXPECT_EQ(w.seen, (Journal{"pressed", "left"}));
  w.frame();
  EXPECT_EQ(w.seen, (Journal{"pressed", "left"}));
}

}  // namespace
}  // namespace kl
