#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace kl {

/// Call-backs added by code (a button's click listeners, a slider's change listeners). They are
/// run-time wiring, not content: copying the owner (instantiating a template) starts with none,
/// so a copy never calls into the original's captured objects.
template <class... Args>
class Listeners {
 public:
  Listeners() = default;
  Listeners(const Listeners&) {}
  Listeners& operator=(const Listeners&) { return *this; }

  void add(std::function<void(Args...)> f) { list_.push_back(std::move(f)); }
  void clear() { list_.clear(); }
  std::size_t size() const { return list_.size(); }
  /// Calls every listener in the order added; a listener may add or clear listeners meanwhile.
  void invoke(Args... args) const {
    const auto copy = list_;
    for (const auto& f : copy) f(args...);
  }

 private:
  std::vector<std::function<void(Args...)>> list_;
};

}  // namespace kl
