#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace kl {

/// One per-frame call list (update, lateUpdate or drawGui). Removal leaves a hole that the
/// iteration skips, so components may start or stop running while the list is being walked;
/// holes are closed once per frame by compact(). Components added during a walk are called in
/// the same walk.
class HookList {
 public:
  explicit HookList(int slot) : slot_(slot) {}

  void add(Component& c) {
    if (c.listSlot_[slot_] >= 0) return;
    c.listSlot_[slot_] = static_cast<std::int32_t>(items_.size());
    items_.push_back(&c);
  }
  void remove(Component& c) {
    std::int32_t& i = c.listSlot_[slot_];
    if (i < 0) return;
    items_[i] = nullptr;
    i = -1;
    ++holes_;
  }
  template <class F>
  void forEach(F&& call) {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (Component* c = items_[i]) call(*c);
  }
  void compact() {
    if (holes_ == 0) return;
    std::size_t out = 0;
    for (Component* c : items_) {
      if (!c) continue;
      c->listSlot_[slot_] = static_cast<std::int32_t>(out);
      items_[out++] = c;
    }
    items_.resize(out);
    holes_ = 0;
  }
  std::size_t size() const { return items_.size() - holes_; }

 private:
  int slot_;
  std::vector<Component*> items_;
  std::size_t holes_ = 0;
};

}  // namespace kl
