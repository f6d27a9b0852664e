#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kl {

/// One per-frame call list (update, lateUpdate or drawGui). Removal leaves a hole that the
/// iteration skips, so components may start or stop running while the list is being walked;
/// holes are closed once per frame by compact(). Components added during a walk are called in
/// the same walk. A paused entry keeps its place but is skipped, its component's memory left
/// alone, until it is resumed (see Component::pauseUpdate).
class HookList {
 public:
  explicit HookList(int slot) : slot_(slot) {}

  void add(Component& c) {
    if (c.listSlot_[slot_] >= 0) return;
    c.listSlot_[slot_] = static_cast<std::int32_t>(items_.size());
    items_.push_back({&c, c.owner_, (c.hooks_ & HookPrefetch) != 0, false});
  }
  /// Pauses or resumes a listed component's entry (one not listed has nothing to pause: it
  /// comes back unpaused whenever it is added).
  void pause(Component& c, bool paused) {
    if (const std::int32_t i = c.listSlot_[slot_]; i >= 0) items_[i].paused = paused;
  }
  void remove(Component& c) {
    std::int32_t& i = c.listSlot_[slot_];
    if (i < 0) return;
    items_[i].component = nullptr;
    firstHole_ = std::min(firstHole_, static_cast<std::size_t>(i));
    i = -1;
    ++holes_;
  }
  /// With ownPrefetch, a component that names its memory in prefetch() gets only that asked
  /// for (beside its own two lines): the late walk's components read a line or two of their
  /// object, not the first ones the default asks for. `ahead`: how many calls before its own
  /// a component's prefetch() is called (its lines are asked for twice as far ahead).
  template <bool ownPrefetch = false, std::size_t ahead = 4, class F>
  void forEach(F&& call) {
    // A crowd's components and objects lie all over memory: the walk asks for the components a
    // few calls ahead, and for the transforms (and whatever else a component names in its
    // prefetch()) of those it asked for earlier, so that each call finds its own data loaded
    // instead of waiting for it. The object's address is kept in the list: reading it from the
    // component would wait for that component's memory before asking for anything. An object's
    // first two lines are all a step usually reads of it: scene() and time() start in the first,
    // the second holds the transform's hot bytes (see GameObject's layout).
    constexpr std::size_t kAhead = ahead;
    // A paused entry is read from the list alone: its memory is neither asked for nor touched.
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i + 2 * kAhead < items_.size())
        if (const Item& far = items_[i + 2 * kAhead]; !far.paused) prefetch(far.component);
      if (i + kAhead < items_.size())
        if (const Item& next = items_[i + kAhead]; next.component && !next.paused) {
          if (!ownPrefetch || !next.prefetches) prefetch(next.owner);
          if (next.prefetches) next.component->prefetch();
        }
      if (const Item& it = items_[i]; it.component && !it.paused) call(*it.component);
    }
  }
  /// Closes the holes once they are a good share of the list: the walk skips a hole for the
  /// price of a test, while closing one moves every later entry and rewrites its component's
  /// slot (a battle's deaths made that a pass over every enemy's components every frame).
  /// Entries keep their order either way.
  void compact() {
    if (holes_ == 0 || holes_ * 8 < items_.size()) return;
    std::size_t out = firstHole_;
    for (std::size_t i = firstHole_; i < items_.size(); ++i) {
      const Item& it = items_[i];
      if (!it.component) continue;
      it.component->listSlot_[slot_] = static_cast<std::int32_t>(out);
      items_[out++] = it;
    }
    items_.resize(out);
    holes_ = 0;
    firstHole_ = SIZE_MAX;
  }
  std::size_t size() const { return items_.size() - holes_; }

 private:
  // The first two cache lines of an object.
  static void prefetch(const void* p) {
    if (!p) return;
    __builtin_prefetch(p);
    __builtin_prefetch(static_cast<const char*>(p) + 64);
  }

  struct Item {
    Component* component;     // nullptr: a hole
    const GameObject* owner;  // never changes for a component
    bool prefetches;
    bool paused;
  };

  int slot_;
  std::vector<Item> items_;
  std::size_t holes_ = 0;
  std::size_t firstHole_ = SIZE_MAX;
};

}  // namespace kl
