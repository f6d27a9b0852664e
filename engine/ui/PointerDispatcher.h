#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiRaycaster.h"

#include <map>
#include <vector>

namespace kl {

class Dropdown;
class PointerEvents;
class Selectable;
class UiSystem;
struct Input;

// Design note: pointer dispatch.
// Requirements: game code in update() asks whether this frame's press belongs to the
// interface, so dispatch runs once per frame before update() (UiSystem::beforeUpdate), on a
// fresh layout. Touch screens have several fingers, desktops one mouse that the platform may
// also deliver as the first touch; a press must never count twice.
// Pointers: when the frame has touches, every finger is a pointer (id = finger id) and the
// mouse fields are not routed; otherwise the mouse is the one pointer (id -1). Each pointer keeps
// a small state across frames: the control it pressed, the open-list item it pressed, and the
// PointerEvents it is over (its hover chain).
// Per pointer and frame: hit test -> (went down) press: an open dropdown list takes the press
// first; with a list open, a press outside it closes it and goes nowhere else; otherwise the
// nearest PointerEvents above the hit element gets `pressed` and the nearest control (Button,
// Slider, Dropdown) above it becomes the pressed control -> (held) drag notices to that
// control -> (went up) release: a click when the pointer is still over the same control ->
// hover: every PointerEvents that was in the chain and no longer is gets `left`; a lifted
// finger leaves everything. A finger that vanishes without ending is cancelled the same way,
// without a click.
// Callbacks may change the interface: after each one the layout is marked stale and the next
// hit test lays it out again. All state is held through Refs, so removed elements are
// skipped.
// Hit tests cost a walk of every laid-out element (a health bar per enemy), so a pointer that
// neither moved nor pressed, released or dragged keeps the element it was last over (while that
// element is still active); an interface that changes under a resting pointer is seen once the
// pointer moves or presses.

/// Routes one frame of pointer input to the interface and remembers which pointers are over it.
class PointerDispatcher {
 public:
  explicit PointerDispatcher(UiSystem& ui) : ui_(ui) {}

  void dispatch(const Input& input);
  /// Forgets every pointer without sending notices (scene change).
  void reset();
  /// Whether pointer `id` (-1 the mouse, else a finger id) was over an element this frame.
  bool over(int id) const;

 private:
  struct Sample {
    int id;
    Vec2 position;
    bool began, held, ended;
  };
  struct State {
    bool down = false;
    Ref<Selectable> control;
    Ref<Dropdown> listOf;
    int item = -1;
    std::vector<Ref<PointerEvents>> hover;
    bool seen = false;
    // The last hit test: where, and what it found.
    bool tested = false;
    Vec2 testedAt{0.f};
    Ref<GameObject> testedHit;
    int testedCanvas = -1;
  };

  void press(State& st, const Sample& s, const UiHit& hit);
  void drag(State& st, const Sample& s);
  void release(State& st, const Sample& s);
  void hover(State& st, GameObject* element);
  void cancel(State& st);
  /// The element under a pointer at `at`: tested again unless it rests where it was last tested.
  UiHit hitFor(State& st, Vec2 at, bool fresh);

  UiSystem& ui_;
  std::map<int, State> states_;
  std::map<int, bool> over_;
  State mouseWhileTouching_;  // the mouse's own last hit test on frames routed as touches
};

}  // namespace kl
