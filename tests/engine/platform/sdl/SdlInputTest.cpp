#include "engine/platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <functional>

namespace kl {
namespace {

using Phase = Input::Touch::Phase;

// A window of 640x360 units drawn at 1280x720 pixels (a high-DPI screen): every position
// doubles, and y turns upward.
class SdlInputTest : public ::testing::Test {
 protected:
  SdlInputTest() { sdl.setViewport({640, 360}, {1280, 720}); }

  // Ends this frame's events and starts the next frame, as the platform's loop does.
  void nextFrame() {
    sdl.finishEvents(input);
    input.beginFrame();
    sdl.applyHeld(input);
  }
  SdlInput::Notice send(const SDL_Event& e) { return sdl.handle(e, input); }
  void mouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    send(e);
  }
  void mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    send(e);
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    send(e);
  }
  void wheel(float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = notches;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    send(e);
  }
  const Input::Touch* touch(int id) const {
    for (const Input::Touch& t : input.touches)
      if (t.fingerId == id) return &t;
    return nullptr;
  }

  SdlInput sdl;
  Input input;
};

TEST_F(SdlInputTest, TheMouseIsTheFirstTouchAndThePointer) {
  mouseMove(100, 50);  // hovering moves the pointer, touches nothing
  EXPECT_EQ(input.pointerPosition, Vec2(200, 620));
  EXPECT_TRUE(input.touches.empty());

  nextFrame();
  mouseButton(true, 100, 50);
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].fingerId, 0);
  EXPECT_EQ(input.touches[0].phase, Phase::Began);
  EXPECT_EQ(input.touches[0].position, Vec2(200, 620));
  EXPECT_TRUE(input.pointerPressed);
  EXPECT_TRUE(input.pointerHeld);

  nextFrame();
  mouseMove(110, 40);
  mouseMove(120, 30);  // two moves in one frame add up
  EXPECT_FALSE(input.pointerPressed);
  EXPECT_EQ(touch(0)->phase, Phase::Moved);
  EXPECT_EQ(touch(0)->deltaPosition, Vec2(40, 40));
  EXPECT_EQ(input.pointerPosition, Vec2(240, 660));

  nextFrame();
  EXPECT_EQ(touch(0)->phase, Phase::Stationary);
  EXPECT_EQ(touch(0)->deltaPosition, Vec2(0, 0));
  mouseButton(false, 120, 30);
  EXPECT_EQ(touch(0)->phase, Phase::Ended);
  EXPECT_TRUE(input.pointerReleased);
  EXPECT_FALSE(input.pointerHeld);

  nextFrame();
  EXPECT_TRUE(input.touches.empty());
}

// A press and its release that arrive before one frame runs: the frame sees the press, the
// next one the release, and whatever came after the release waits with it, in order.
TEST_F(SdlInputTest, AQuickTapIsPressedInOneFrameAndReleasedInTheNext) {
  struct Case {
    const char* what;
    std::function<void(bool down)> button;
  };
  const Case cases[] = {
      {"mouse", [this](bool down) { mouseButton(down, 10, 10); }},
      {"finger", [this](bool down) { finger(down ? SDL_FINGERDOWN : SDL_FINGERUP, 5, 0.5f, 0.5f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nextFrame();
    nextFrame();
    c.button(true);
    c.button(false);
    c.button(true);  // a second quick tap in the same frame
    c.button(false);
    ASSERT_EQ(input.touches.size(), 1u);
    EXPECT_EQ(input.touches[0].phase, Phase::Began);
    EXPECT_TRUE(input.pointerPressed);
    EXPECT_TRUE(input.pointerHeld);
    EXPECT_FALSE(input.pointerReleased);
    nextFrame();
    ASSERT_EQ(input.touches.size(), 2u);  // the first lifts, the second goes down
    EXPECT_EQ(input.touches[0].phase, Phase::Ended);
    EXPECT_EQ(input.touches[1].phase, Phase::Began);
    EXPECT_TRUE(input.pointerReleased);
    EXPECT_TRUE(input.pointerPressed);
    nextFrame();
    ASSERT_EQ(input.touches.size(), 1u);
    EXPECT_EQ(input.touches[0].phase, Phase::Ended);
    EXPECT_TRUE(input.pointerReleased);
    EXPECT_FALSE(input.pointerPressed);
    nextFrame();
    EXPECT_TRUE(input.touches.empty());
  }
}

TEST_F(SdlInputTest, EventsAfterAHeldReleaseWaitWithItButWindowNoticesDoNot) {
  mouseButton(true, 100, 50);
  mouseButton(false, 100, 50);
  mouseMove(120, 50);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_a;
  send(key);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  EXPECT_EQ(send(close), SdlInput::Notice::Quit);
  EXPECT_TRUE(input.keysPressed.empty());
  EXPECT_EQ(input.pointerPosition, Vec2(200, 620));
  nextFrame();
  EXPECT_TRUE(input.pointerReleased);
  EXPECT_EQ(input.keysPressed, std::vector<std::string>{"A"});
  EXPECT_EQ(input.pointerPosition, Vec2(240, 620));  // the hover after the release
  // A release of a touch that went down in an earlier frame does not wait.
  nextFrame();
  mouseButton(true, 10, 10);
  nextFrame();
  mouseButton(false, 10, 10);
  EXPECT_TRUE(input.pointerReleased);
}

TEST_F(SdlInputTest, OnlyTheLeftButtonTouches) {
  mouseButton(true, 10, 10, 0, SDL_BUTTON_RIGHT);
  mouseButton(true, 10, 10, 0, SDL_BUTTON_MIDDLE);
  EXPECT_TRUE(input.touches.empty());
  EXPECT_FALSE(input.pointerPressed);
}

// SDL may copy a touch into a mouse event and a mouse press into a touch; either copy would
// deliver the same press twice.
TEST_F(SdlInputTest, CopiesSdlMadeFromTheOtherKindAreDropped) {
  mouseButton(true, 10, 10, SDL_TOUCH_MOUSEID);
  mouseMove(20, 20, SDL_TOUCH_MOUSEID);
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
  EXPECT_TRUE(input.touches.empty());
  EXPECT_FALSE(input.pointerPressed);
  EXPECT_EQ(input.pointerPosition, Vec2(0, 0));
}

TEST_F(SdlInputTest, FingersTakeTheLowestFreeIdsAndTheFirstOneIsThePointer) {
  finger(SDL_FINGERDOWN, 1001, 0.25f, 0.25f);
  finger(SDL_FINGERDOWN, 1002, 0.75f, 0.75f);
  ASSERT_NE(touch(0), nullptr);
  ASSERT_NE(touch(1), nullptr);
  EXPECT_EQ(touch(0)->position, Vec2(320, 540));  // normalised, y down -> pixels, y up
  EXPECT_EQ(touch(1)->position, Vec2(960, 180));
  EXPECT_EQ(input.pointerPosition, Vec2(320, 540));

  nextFrame();
  finger(SDL_FINGERMOTION, 1002, 0.8f, 0.75f);
  EXPECT_EQ(touch(1)->phase, Phase::Moved);
  EXPECT_NEAR(touch(1)->deltaPosition.x, 64.f, 1e-3f);
  EXPECT_EQ(input.pointerPosition, Vec2(320, 540));  // only the first finger drives the pointer
  finger(SDL_FINGERUP, 1001, 0.25f, 0.25f);
  EXPECT_TRUE(input.pointerReleased);
  EXPECT_FALSE(input.pointerHeld);
  // Lifted in this frame: its id stays taken until the frame is over. With the pointer's
  // finger up, the next finger down drives the pointer.
  finger(SDL_FINGERDOWN, 1003, 0.5f, 0.5f);
  EXPECT_NE(touch(2), nullptr);
  EXPECT_TRUE(input.pointerPressed);
  EXPECT_EQ(input.pointerPosition, Vec2(640, 360));

  nextFrame();
  finger(SDL_FINGERDOWN, 1004, 0.1f, 0.1f);
  ASSERT_NE(touch(0), nullptr);
  EXPECT_EQ(touch(0)->phase, Phase::Began);
  EXPECT_FALSE(input.pointerPressed);
  EXPECT_EQ(input.pointerPosition, Vec2(640, 360));
  // An unknown finger lifting, or a known one going down twice, changes nothing.
  const std::size_t before = input.touches.size();
  finger(SDL_FINGERUP, 999, 0.1f, 0.1f);
  finger(SDL_FINGERDOWN, 1004, 0.1f, 0.1f);
  EXPECT_EQ(input.touches.size(), before);
}

// The wheel pinches two synthetic fingers around the cursor: turning it away from the player
// spreads them (zoom in), toward the player closes them; they lift in the first frame without
// wheel motion.
TEST_F(SdlInputTest, TheWheelIsAPinch) {
  mouseMove(320, 180);  // the centre of the screen: pixel (640, 360)
  auto distance = [&](bool previous) {
    const Input::Touch& a = input.touches[0];
    const Input::Touch& b = input.touches[1];
    const Vec2 pa = previous ? a.position - a.deltaPosition : a.position;
    const Vec2 pb = previous ? b.position - b.deltaPosition : b.position;
    return glm::distance(pa, pb);
  };
  nextFrame();
  wheel(1.f);
  ASSERT_EQ(input.touches.size(), 2u);
  EXPECT_FALSE(input.pointerPressed);  // a pinch never presses what is under the cursor
  EXPECT_EQ(input.touches[0].phase, Phase::Moved);
  EXPECT_FLOAT_EQ(distance(true), 2 * SdlInput::kPinchRadius);
  EXPECT_FLOAT_EQ(distance(false), 2 * SdlInput::kPinchRadius + 2 * SdlInput::kPinchStep);
  EXPECT_EQ((input.touches[0].position + input.touches[1].position) * 0.5f, Vec2(640, 360));

  nextFrame();
  wheel(-2.f);
  ASSERT_EQ(input.touches.size(), 2u);
  EXPECT_FLOAT_EQ(distance(false) - distance(true), -4 * SdlInput::kPinchStep);

  nextFrame();
  sdl.finishEvents(input);  // a frame without wheel motion: the fingers lift in it
  ASSERT_EQ(input.touches.size(), 2u);
  EXPECT_EQ(input.touches[0].phase, Phase::Ended);
  EXPECT_EQ(input.touches[1].phase, Phase::Ended);
  nextFrame();
  EXPECT_TRUE(input.touches.empty());
}

TEST_F(SdlInputTest, AWheelPinchWhileTheMouseIsHeldTakesTheNextIds) {
  mouseButton(true, 10, 10);
  wheel(1.f);
  ASSERT_EQ(input.touches.size(), 3u);
  EXPECT_NE(touch(1), nullptr);
  EXPECT_NE(touch(2), nullptr);
}

TEST_F(SdlInputTest, KeysAndWindowEvents) {
  struct Case {
    SDL_Keycode key;
    bool repeat;
    const char* name;  // nullptr: nothing pressed
  };
  const Case keys[] = {
      {SDLK_a, false, "A"},
      {SDLK_ESCAPE, false, "Escape"},
      {SDLK_AC_BACK, false, "Escape"},  // Android's back button
      {SDLK_SPACE, false, "Space"},
      {SDLK_a, true, nullptr},  // held keys repeat; only the first press counts
  };
  for (const Case& c : keys) {
    nextFrame();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = c.key;
    e.key.repeat = c.repeat;
    EXPECT_EQ(send(e), SdlInput::Notice::None);
    if (c.name)
      EXPECT_EQ(input.keysPressed, std::vector<std::string>{c.name});
    else
      EXPECT_TRUE(input.keysPressed.empty());
  }

  struct WindowCase {
    Uint8 event;
    SdlInput::Notice notice;
  };
  const WindowCase windows[] = {
      {SDL_WINDOWEVENT_CLOSE, SdlInput::Notice::Quit},
      {SDL_WINDOWEVENT_FOCUS_LOST, SdlInput::Notice::FocusLost},
      {SDL_WINDOWEVENT_SIZE_CHANGED, SdlInput::Notice::Resized},
      {SDL_WINDOWEVENT_MOVED, SdlInput::Notice::None},
  };
  for (const WindowCase& w : windows) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = w.event;
    EXPECT_EQ(send(e), w.notice) << int(w.event);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(send(quit), SdlInput::Notice::Quit);
  quit.type = SDL_APP_WILLENTERBACKGROUND;
  EXPECT_EQ(send(quit), SdlInput::Notice::FocusLost);
}

}  // namespace
}  // namespace kl
