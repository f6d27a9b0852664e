/*
 * Combines the alpha and flags of nested groups into one state and keeps the list of running
 * groups. stateAt() gathers the enabled groups from an object upward, then feeds a default state
 * through apply() from the outermost group inward.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <vector>

namespace kl {

void CanvasGroup::fields(Fields& f) {
  f("alpha", alpha);
  f("interactable", interactable);
  f("blocksRaycasts", blocksRaycasts);
  f("ignoreParentGroups", ignoreParentGroups);
}

void CanvasGroup::methods(Methods& m) {
  m("SetAlpha", &CanvasGroup::setAlpha);
  m("SetInteractable", &CanvasGroup::setInteractable);
  m("SetBlocksRaycasts", &CanvasGroup::setBlocksRaycasts);
}

CanvasGroup::State CanvasGroup::apply(State parent) const {
  // Ignoring parents restarts from alpha 1 with both flags true, dropping whatever the ancestors
  // contributed.
  State s = ignoreParentGroups ? State{} : parent;
  // A parent alpha of 0.5 and an own alpha of 0.5 give 0.25; an own alpha of 3 counts as 1.
  s.alpha *= std::clamp(alpha, 0.f, 1.f);
  s.interactable = s.interactable && interactable;
  s.blocksRaycasts = s.blocksRaycasts && blocksRaycasts;
  return s;
}

namespace {
std::vector<CanvasGroup*>& runningGroups() {
  static std::vector<CanvasGroup*> list;
  return list;
}
}  // namespace

const std::vector<CanvasGroup*>& CanvasGroup::running() { return runningGroups(); }

void CanvasGroup::enabled() {
  if (running_.index >= 0) return;
  ++runningChanges_;
  running_.index = static_cast<std::int32_t>(runningGroups().size());
  runningGroups().push_back(this);
}

void CanvasGroup::disabled() {
  if (running_.index < 0) return;
  ++runningChanges_;
  auto& list = runningGroups();
  CanvasGroup* last = list.back();
  // The last group fills the freed slot and takes over its index, which keeps every stored index
  // valid.
  list[static_cast<std::size_t>(running_.index)] = last;
  last->running_.index = running_.index;
  list.pop_back();
  running_.index = -1;
}

CanvasGroup::State CanvasGroup::stateAt(const GameObject& object) {
  std::vector<const CanvasGroup*> path;  // nearest first
  for (const GameObject* o = &object; o; o = o->parent())
    for (const CanvasGroup* g : o->getComponents<CanvasGroup>())
      if (g->isEnabled()) path.push_back(g);
  State s;
  // Outermost first: a group that ignores its parents must discard only the groups above it, not
  // the nearer ones.
  for (auto it = path.rbegin(); it != path.rend(); ++it) s = (*it)->apply(s);
  return s;
}

}  // namespace kl
