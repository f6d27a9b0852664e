#pragma once

#include "engine/ui/UiElement.h"

#include <cstdint>
#include <vector>

namespace kl {

class Methods;

/// Fades and locks a whole subtree of interface elements at once: its alpha multiplies the
/// colour of every element below it, `interactable` false makes every button, slider and
/// dropdown below it ignore the pointer, `blocksRaycasts` false lets the pointer pass through
/// the subtree. Nested groups multiply their alphas and combine their flags, unless a group
/// ignores its parents.
class CanvasGroup : public UiElement {
 public:
  Role uiRole() const override { return GroupRole; }
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  /// The combined effect of the groups on one path from a canvas down to an element.
  struct State {
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool operator==(const State&) const = default;
  };

  void fields(Fields& f) override;
  static void methods(Methods& m);

  void setAlpha(float a) { alpha = a; }
  void setInteractable(bool v) { interactable = v; }
  void setBlocksRaycasts(bool v) { blocksRaycasts = v; }

  /// `parent` (the state above this group's object) with this group applied.
  State apply(State parent) const;
  /// The state at `object`: every enabled group on it and its ancestors.
  static State stateAt(const GameObject& object);
  /// Every running group of every scene, in no particular order (the layout pass looks here
  /// before casting the components of a canvas's ancestors).
  static const std::vector<CanvasGroup*>& running();
  /// Counts every change of running(): a cache of what it held is stale when this moved.
  static std::uint64_t runningChanges() { return runningChanges_; }

  void enabled() override;
  void disabled() override;

 private:
  // Place in running(), for O(1) removal; never copied with the component.
  struct RunningSlot {
    std::int32_t index = -1;
    RunningSlot() = default;
    RunningSlot(const RunningSlot&) {}
    RunningSlot& operator=(const RunningSlot&) { return *this; }
  };
  RunningSlot running_;
  static inline std::uint64_t runningChanges_ = 0;
};

}  // namespace kl
