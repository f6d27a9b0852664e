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
  };

  void press(State& st, const Sample& s, const UiHit& hit);
  void drag(State& st, const Sample& s);
  void release(State& st, const Sample& s);
  void hover(State& st, GameObject* element);
  void cancel(State& st);

  UiSystem& ui_;
  std::map<int, State> states_;
  std::map<int, bool> over_;
};

}  // namespace kl
