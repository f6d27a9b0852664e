// A press and its release that reach the platform before one frame runs (a quick finger, a
// touchpad's tap-to-click, any tap at a low frame rate) must be a full click for every
// consumer: the SDL events go through SdlInput as in the window, and each consumer fires once.

#include "engine/platform/sdl/SdlInput.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Slider.h"
#include "tests/game/controls/HudFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using game::test::Hud;
using game::test::ui;

// Game code that reads the pointer, as tap selection does: what it saw, frame by frame.
class PointerProbe : public kl::Component {
 public:
  std::vector<std::string> seen;
  void update() override {
    const kl::Input& in = engine().input();
    if (in.pointerPressed) seen.push_back("pressed");
    if (in.pointerReleased) seen.push_back("released");
  }
};

// The HUD level plus one of each interface control on a canvas of its own, in the upper half
// of the screen, away from the build spots (screen (460, 360) and (820, 360)).
struct Controls : Hud {
  kl::SdlInput sdl;
  int clicks = 0, toggles = 0, presses = 0;
  std::vector<float> sliderValues;
  std::vector<int> dropdownValues;
  kl::Slider* slider = nullptr;
  kl::Dropdown* dropdown = nullptr;
  PointerProbe* probe = nullptr;

  Controls() {
    kl::Scene& s = w.scene();
    kl::GameObject& canvas = s.createObject("Controls");
    canvas.addComponent<kl::Canvas>().setSortOrder(1);
    canvas.addComponent<kl::Rect>();
    auto control = [&](const char* name, kl::Vec2 at, kl::Vec2 size) -> kl::GameObject& {
      kl::GameObject& o = ui(s, name, &canvas, at, size);
      o.addComponent<kl::Image>();
      return o;
    };
    control("Button", {-400, 250}, {100, 60}).addComponent<kl::Button>().addListener([this] { ++clicks; });
    // A toggle: a second click within the frame would switch it back.
    control("Pause", {-400, 150}, {100, 60}).addComponent<kl::Button>().addListener([this] {
      ++toggles;
      hud->speedZero();
    });
    control("Events", {-200, 150}, {100, 60}).addComponent<kl::PointerEvents>().addPressedListener([this] {
      ++presses;
    });
    slider = &control("Slider", {0, 250}, {200, 20}).addComponent<kl::Slider>();  // screen x 540..740
    slider->addListener([this](float v) { sliderValues.push_back(v); });
    dropdown = &control("Dropdown", {400, 250}, {200, 40}).addComponent<kl::Dropdown>();  // screen y 590..630
    dropdown->options = {"English", "Türkçe"};
    dropdown->addListener([this](int v) { dropdownValues.push_back(v); });
    probe = &s.createObject("probe").addComponent<PointerProbe>();
    w.frames(1);
  }

  // One frame as the window runs it: held events first, then this frame's events.
  void frame(const std::function<void()>& events = {}) {
    kl::Input& in = w.engine.input();
    in.beginFrame();
    sdl.applyHeld(in);
    if (events) events();
    sdl.finishEvents(in);
    w.engine.frame(0.02f);
  }
  void send(const SDL_Event& e) { sdl.handle(e, w.engine.input()); }
  // A mouse click or a finger tap at a screen point (origin bottom left), press and release
  // both before the frame runs; then frames enough for anything held back.
  void quickClick(kl::Vec2 p, bool finger) {
    frame([&] {
      for (bool down : {true, false}) {
        SDL_Event e{};
        if (finger) {
          e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
          e.tfinger.touchId = 1;
          e.tfinger.fingerId = 9;
          e.tfinger.x = p.x / 1280.f;
          e.tfinger.y = 1.f - p.y / 720.f;
        } else {
          e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
          e.button.button = SDL_BUTTON_LEFT;
          e.button.x = static_cast<int>(p.x);
          e.button.y = static_cast<int>(720.f - p.y);
        }
        send(e);
      }
    });
    for (int i = 0; i < 3; ++i) frame();
  }
};

TEST(OneFrameClick, EveryConsumerFiresOnceForAMouseClickOrAFingerTap) {
  struct Case {
    const char* consumer;
    kl::Vec2 at;
    std::function<void(Controls&)> before;  // puts the consumer in the state the click acts on
    std::function<void(Controls&)> check;
  };
  const Case cases[] = {
      {"button", {240, 610}, {}, [](Controls& c) { EXPECT_EQ(c.clicks, 1); }},
      {"toggle",
       {240, 510},
       {},
       [](Controls& c) {
         EXPECT_EQ(c.toggles, 1);
         EXPECT_EQ(c.hud->timeSpeed, 0);
       }},
      {"pointer events", {440, 510}, {}, [](Controls& c) { EXPECT_EQ(c.presses, 1); }},
      {"slider", {690, 610}, {}, [](Controls& c) { EXPECT_EQ(c.sliderValues, std::vector<float>{0.75f}); }},
      {"dropdown opens", {1040, 610}, {}, [](Controls& c) { EXPECT_TRUE(c.dropdown->isShown()); }},
      {"dropdown item",
       {1040, 530},
       [](Controls& c) { c.dropdown->show(); },
       [](Controls& c) {
         EXPECT_FALSE(c.dropdown->isShown());
         EXPECT_EQ(c.dropdownValues, std::vector<int>{1});
       }},
      {"tap selection",
       {460, 360},
       {},
       [](Controls& c) {
         EXPECT_TRUE(c.buildMenu->activeSelf());
         EXPECT_EQ(c.hud->tr.get(), c.spotA);
       }},
  };
  for (const Case& k : cases) {
    for (bool finger : {false, true}) {
      SCOPED_TRACE(std::string(k.consumer) + (finger ? " by finger" : " by mouse"));
      Controls c;
      if (k.before) {
        k.before(c);
        c.frame();
      }
      c.quickClick(k.at, finger);
      k.check(c);
      // Game code saw the press first, then the release, in two frames.
      EXPECT_EQ(c.probe->seen, (std::vector<std::string>{"pressed", "released"}));
      if (std::string(k.consumer) != "tap selection") {
        EXPECT_FALSE(c.buildMenu->activeSelf()) << "a click on the interface is no tap on the battlefield";
      }
    }
  }
}

// A quick click on a control that stands over a build spot belongs to the interface alone.
TEST(OneFrameClick, AQuickClickOnAControlOverASpotIsNoTapOnTheSpot) {
  Controls c;
  kl::GameObject& over = ui(c.w.scene(), "OverSpot", c.w.scene().find("Controls"), {-180, 0}, {100, 100});
  over.addComponent<kl::Image>();
  over.addComponent<kl::Button>().addListener([&] { ++c.clicks; });
  c.w.frames(1);
  c.quickClick({460, 360}, false);
  EXPECT_EQ(c.clicks, 1);
  EXPECT_FALSE(c.buildMenu->activeSelf());
}

}  // namespace
