#pragma once

#include <cstdint>
#include <vector>

namespace kl {

/// Generation-checked identity of a live engine object: the slot it lives in and the
/// generation of that slot when the object took it. A handle whose generation no longer
/// matches names a removed object and resolves to nothing.
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 is never handed out, so a default handle is empty
  bool operator==(const Handle&) const = default;
};

/// Base of everything a Ref can name: scene objects, components, data assets and resources.
/// Each Object takes a slot in the process-wide handle table when it is constructed and gives it
/// back when it is destroyed (or retired earlier by the scene, see Scene::removeNow). Copying an
/// Object makes a new identity; the handle and instance id are never copied.
class Object {
 public:
  Object();
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  Handle handle() const { return handle_; }
  /// Identity number for this run (unique, never reused while the process lives).
  std::int32_t instanceId() const { return instanceId_; }
  /// False once the object was retired: every Ref to it reads as empty from then on.
  bool alive() const { return alive_; }

  /// Resolves a handle to the live object in its slot, or nullptr.
  static Object* resolve(Handle h);
  /// Number of live objects in the table (for tests and leak checks).
  static std::size_t liveCount();

 protected:
  /// Invalidates every handle to this object while its memory stays valid (deferred freeing).
  void retire();

 private:
  Handle handle_;
  std::int32_t instanceId_ = 0;
  bool alive_ = true;
};

namespace detail {

// A slot of the handle table (see Object.cpp). Its generation rises every time it is released.
struct HandleSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t nextFree = 0;
};
// The table as resolve reads it, kept up to date by Object.cpp whenever the table grows. It is
// read here, inline, because every weak link is resolved at each use, many per object per frame.
inline constinit const HandleSlot* handleSlots = nullptr;
inline constinit std::uint32_t handleSlotCount = 0;

}  // namespace detail

inline Object* Object::resolve(Handle h) {
  if (h.index == 0 || h.index >= detail::handleSlotCount) return nullptr;
  const detail::HandleSlot& s = detail::handleSlots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

}  // namespace kl
