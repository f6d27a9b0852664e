#pragma once

#include <cstdint>
#include <vector>

namespace kl {

/// The components of one type that are running (between enabled() and disabled()), so the
/// renderer walks only what it draws instead of the whole scene. Swap-removal keeps add and
/// remove O(1); the order is not the scene order. Members keep their slot in a `Slot` that is
/// never copied with the component.
template <class T>
class RunningSet {
 public:
  struct Slot {
    std::int32_t index = -1;
    Slot() = default;
    Slot(const Slot&) {}
    Slot& operator=(const Slot&) { return *this; }
  };

  static void add(T* item, Slot& slot) {
    if (slot.index >= 0) return;
    slot.index = static_cast<std::int32_t>(items().size());
    items().push_back(item);
  }
  static void remove(Slot& slot) {
    if (slot.index < 0) return;
    auto& v = items();
    T* last = v.back();
    v[slot.index] = last;
    last->runningSlot().index = slot.index;
    v.pop_back();
    slot.index = -1;
  }
  static const std::vector<T*>& all() { return items(); }

 private:
  static std::vector<T*>& items() {
    static std::vector<T*> v;
    return v;
  }
};

}  // namespace kl
