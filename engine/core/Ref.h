#pragma once

#include "engine/core/Object.h"

#include <type_traits>

namespace kl {

/// A weak, generation-checked reference to an engine object (scene object, component, data
/// asset, resource). It reads as empty once its target is removed, so links between objects that
/// may die (a turret's target, a bullet's enemy) are checked at every use:
///   if (auto* e = target.get()) e->TakeDamage(...);
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : handle_(object ? object->handle() : Handle{}) {}
  Ref(T& object) : handle_(object.handle()) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : handle_(other.handle()) {}

  /// The target, or nullptr once it was removed (or was never set).
  T* get() const { return static_cast<T*>(Object::resolve(handle_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool empty() const { return get() == nullptr; }
  void reset() { handle_ = {}; }

  Handle handle() const { return handle_; }
  /// Same target (both empty counts as the same).
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  Handle handle_;
};

}  // namespace kl
