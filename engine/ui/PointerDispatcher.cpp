/*
 * Turns a frame's touches or mouse state into samples and runs each through hit test, press or
 * drag, release and hover, in that order. What a pointer pressed and hovers lives in its State
 * between frames, so a release can be matched with its press. Steps that may change the interface
 * mark it dirty, and the hover test that follows them asks for a new hit.
 */
#include "engine/ui/PointerDispatcher.h"

#include "engine/platform/Input.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace kl {
namespace {

// Walks from the object up through its parents, so a click on a button's label finds the button;
// disabled components are passed over.
template <class T>
T* nearestRunning(GameObject* o) {
  for (; o; o = o->parent())
    for (T* t : o->getComponents<T>())
      if (t->isActiveAndEnabled()) return t;
  return nullptr;
}

std::vector<Ref<PointerEvents>> chainOf(GameObject* o) {
  std::vector<Ref<PointerEvents>> chain;
  for (; o; o = o->parent())
    for (PointerEvents* p : o->getComponents<PointerEvents>())
      if (p->isActiveAndEnabled()) chain.emplace_back(p);
  return chain;
}

}  // namespace

void PointerDispatcher::dispatch(const Input& input) {
  std::vector<Sample> samples;
  if (!input.touches.empty()) {
    for (const Input::Touch& t : input.touches) {
      const bool ended = t.phase == Input::Touch::Phase::Ended;
      samples.push_back({t.fingerId, t.position, t.phase == Input::Touch::Phase::Began, !ended, ended});
    }
  } else {
    samples.push_back({-1, input.pointerPosition, input.pointerPressed, input.pointerHeld, input.pointerReleased});
  }

  over_.clear();
  // Set again below for each pointer that has a sample; what stays false marks a finger that
  // vanished.
  for (auto& [id, st] : states_) st.seen = false;
  // The mouse answers "over the interface" even on frames whose input is routed as touches.
  if (!input.touches.empty()) over_[-1] = hitFor(mouseWhileTouching_, input.pointerPosition, false) || ui_.listOpen();

  for (const Sample& s : samples) {
    State& st = states_[s.id];
    st.seen = true;
    // Presses, releases and drags may change the interface: the hover test after them is fresh.
    const bool acts = s.began || s.ended || (st.down && s.held);
    const UiHit hit = hitFor(st, s.position, s.began || s.ended);
    // An open list's blocker covers the whole screen.
    over_[s.id] = hit || ui_.listOpen();
    if (s.began)
      press(st, s, hit);
    else if (st.down && s.held)
      drag(st, s);
    // Not part of the else chain: a mouse sample can carry press and release in one frame, and
    // then both run.
    if (s.ended && st.down) release(st, s);
    // A lifted finger is over nothing, while the mouse (-1) keeps hovering after its button goes
    // up.
    const bool lifted = s.ended && s.id >= 0;
    hover(st, lifted ? nullptr : hitFor(st, s.position, acts).object);
  }

  // Fingers that vanished without an end are cancelled; lifted fingers are forgotten.
  for (auto it = states_.begin(); it != states_.end();) {
    State& st = it->second;
    // With seen false, cancel() also empties the hover chain, so the entry is erased just below.
    // The mouse entry stays.
    if (it->first >= 0 && !st.seen) cancel(st);
    if (it->first >= 0 && !st.down && st.hover.empty())
      it = states_.erase(it);
    else
      ++it;
  }
}

UiHit PointerDispatcher::hitFor(State& st, Vec2 at, bool fresh) {
  if (!fresh && st.tested && st.testedAt == at) {
    GameObject* o = st.testedHit.get();
    // No generation means the last test found nothing, and that answer is reused as well. An
    // object that has since gone or become inactive falls through to a new test.
    if (!st.testedHit.handle().generation) return {};
    if (o && o->activeInHierarchy()) return {o, st.testedCanvas};
  }
  const UiHit hit = ui_.hitAt(at);
  st.tested = true;
  st.testedAt = at;
  st.testedHit = hit.object;
  st.testedCanvas = hit.canvas;
  return hit;
}

void PointerDispatcher::press(State& st, const Sample& s, const UiHit& hit) {
  // A press that arrives while an earlier one is still held drops the earlier one without a click.
  // The hover chain survives, because seen is already true here.
  cancel(st);
  st.down = true;
  // Works on a copy, so the loops do not depend on the frame's own list while hide() runs. The
  // last list is asked first and wins where items overlap.
  const std::vector<UiOpenList> lists = ui_.frame().openLists;
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    Dropdown* d = it->dropdown.get();
    if (!d) continue;
    const auto ray = ui_.rayFor(d->gameObject(), s.position);
    const int item = ray ? d->itemAt(*ray) : -1;
    if (item >= 0) {
      // The item is only remembered here; release() chooses it if the pointer goes up over the
      // same one.
      st.listOf = d;
      st.item = item;
      return;
    }
  }
  if (!lists.empty()) {
    for (const UiOpenList& l : lists)
      if (Dropdown* d = l.dropdown.get()) d->hide();
    ui_.markDirty();
    return;
  }
  GameObject* element = hit.object;
  if (!element) return;
  PointerEvents* events = nearestRunning<PointerEvents>(element);
  Selectable* control = nearestRunning<Selectable>(element);
  st.control = control;
  if (events) {
    events->notifyPressed();
    ui_.markDirty();
  }
  if (control && control->isActiveAndEnabled()) {
    // A control that is not interactable is not shown pressed, but it still gets the notice and
    // stays the pressed control.
    control->setPressed(control->isInteractable());
    control->pointerPressed(
        {s.id, s.position, ui_.rayFor(control->gameObject(), s.position).value_or(screenSpaceRay(s.position))});
    ui_.markDirty();
  }
}

void PointerDispatcher::drag(State& st, const Sample& s) {
  Selectable* control = st.control.get();
  if (!control || !control->isActiveAndEnabled()) return;
  // Sliding off the control clears its pressed look and sliding back restores it; the drag notice
  // is sent either way.
  const bool overIt = nearestRunning<Selectable>(ui_.hitAt(s.position).object) == control;
  control->setPressed(overIt && control->isInteractable());
  control->pointerDragged(
      {s.id, s.position, ui_.rayFor(control->gameObject(), s.position).value_or(screenSpaceRay(s.position))});
  ui_.markDirty();
}

void PointerDispatcher::release(State& st, const Sample& s) {
  Dropdown* list = st.listOf.get();
  const int item = st.item;
  Selectable* control = st.control.get();
  // The state is cleared before any notice goes out, so the pointer already counts as up while
  // choose() or pointerReleased() runs.
  st.down = false;
  st.listOf.reset();
  st.item = -1;
  st.control.reset();
  if (list) {
    const auto ray = ui_.rayFor(list->gameObject(), s.position);
    // Pressing item 2 and letting go over item 3 chooses nothing, and the list stays open.
    if (list->isShown() && ray && list->itemAt(*ray) == item) {
      list->choose(item);
      ui_.markDirty();
    }
    return;
  }
  if (!control) return;
  // Done before the check below, so a control disabled during the press does not stay pressed.
  control->setPressed(false);
  if (!control->isActiveAndEnabled()) return;
  const bool overIt = nearestRunning<Selectable>(ui_.hitAt(s.position).object) == control;
  control->pointerReleased(
      {s.id, s.position, ui_.rayFor(control->gameObject(), s.position).value_or(screenSpaceRay(s.position))}, overIt);
  ui_.markDirty();
}

void PointerDispatcher::hover(State& st, GameObject* element) {
  std::vector<Ref<PointerEvents>> now = chainOf(element);
  const std::vector<Ref<PointerEvents>> before = std::move(st.hover);
  // The new chain is stored before the notices. Moving from an icon to the panel holding it turns
  // {icon, panel} into {panel}: only the icon is told the pointer left.
  st.hover = now;
  for (const Ref<PointerEvents>& p : before) {
    if (std::find(now.begin(), now.end(), p) != now.end()) continue;
    if (PointerEvents* e = p.get()) {
      e->notifyLeft();
      ui_.markDirty();
    }
  }
}

void PointerDispatcher::cancel(State& st) {
  if (Selectable* c = st.control.get()) c->setPressed(false);
  st.down = false;
  st.control.reset();
  st.listOf.reset();
  st.item = -1;
  // Only a vanished finger leaves its hover chain here; press() calls this with seen set.
  if (!st.seen) hover(st, nullptr);
}

void PointerDispatcher::reset() {
  states_.clear();
  mouseWhileTouching_ = State{};
  over_.clear();
}

bool PointerDispatcher::over(int id) const {
  // Uses find, so asking about an unknown pointer gives false and adds no entry.
  auto it = over_.find(id);
  return it != over_.end() && it->second;
}

}  // namespace kl
