#pragma once

#include "engine/core/Math.h"
#include "engine/platform/Input.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace kl {

/// Turns SDL events into the engine's per-frame Input, so that game code sees touches
/// whatever the device. The mouse is delivered as the first touch (finger id 0) and as the
/// pointer; real fingers get the lowest free finger ids; the wheel becomes a pinch of two
/// synthetic touches that move apart (wheel away from the player: zoom in) or together, and
/// that end in the first frame without wheel motion. Events SDL synthesises from the other
/// kind (mouse from touch, touch from mouse) are dropped, so nothing arrives twice.
/// Positions are in drawable pixels, origin bottom left, y up. Needs no SDL_Init.
///
/// A touch never begins and ends in the same frame: when a finger (or the mouse button) that
/// went down in this frame comes up again before the frame runs (a quick tap, a touchpad's
/// tap-to-click, any tap at a low frame rate), its release and every input event after it are
/// held back and applied at the start of the next frame. So every consumer (interface
/// controls, tap selection, game code reading touches) sees a full press in one frame and the
/// release in a later one, in that order.
class SdlInput {
 public:
  /// What an event means for the run besides input.
  enum class Notice { None, Quit, FocusLost, Resized };

  /// Pixels moved by each synthetic pinch finger per wheel notch.
  static constexpr float kPinchStep = 10.f;
  /// Half the distance between the pinch fingers when a pinch starts.
  static constexpr float kPinchRadius = 100.f;

  /// The window size in SDL's window units and its drawable size in pixels (they differ on
  /// high-DPI screens).
  void setViewport(Vec2 windowSize, Vec2 pixelSize);
  Notice handle(const SDL_Event& event, Input& input);
  /// Call at the start of each frame, after Input::beginFrame() and before the frame's events:
  /// applies the events held back from the previous frame (up to the next release that has to
  /// wait again).
  void applyHeld(Input& input);
  /// Call once per frame after the frame's events: lifts the wheel pinch in the first frame
  /// without wheel motion.
  void finishEvents(Input& input);

 private:
  void apply(const SDL_Event& event, Input& input);
  /// Whether `event` lifts a touch that went down in this frame.
  bool endsNewTouch(const SDL_Event& event, const Input& input) const;
  Vec2 fromWindow(float x, float y) const;
  Vec2 fromNormalized(float x, float y) const;
  int freeFingerId(const Input& input) const;
  Input::Touch* touch(Input& input, int fingerId) const;
  const Input::Touch* touch(const Input& input, int fingerId) const;
  void press(Input& input, int fingerId, Vec2 at);
  void move(Input& input, int fingerId, Vec2 to);
  void release(Input& input, int fingerId, Vec2 at);
  void wheel(Input& input, float notches);

  struct Finger {
    SDL_FingerID sdl;
    int id;
  };
  Vec2 windowSize_{1280, 720};
  Vec2 pixelSize_{1280, 720};
  bool mouseDown_ = false;
  int mouseFinger_ = 0;
  std::vector<Finger> fingers_;  // real fingers that are down
  int pointerFinger_ = -1;       // the finger id that drives the pointer, -1 when none is down
  Vec2 mousePosition_{0.f};
  // The wheel pinch.
  bool pinching_ = false;
  bool wheelThisFrame_ = false;
  int pinchIds_[2] = {-1, -1};
  Vec2 pinchCentre_{0.f};
  float pinchRadius_ = 0.f;
  std::deque<SDL_Event> held_;  // input events for the next frame, in their order
};

}  // namespace kl
