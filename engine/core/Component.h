#pragma once

#include "engine/core/ComponentPool.h"
#include "engine/core/Object.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Task.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace kl {

class Collider;
class Engine;
class Fields;
class GameObject;
class Scene;
class Transform;
struct ComponentType;
struct Time;

/// Which per-frame hooks a component type overrides; only those are put on the frame lists, so
/// a component without update() costs nothing per frame. HookPhysics: any of the physics
/// notices (the physics world tells only such components).
enum HookMask : std::uint8_t {
  HookUpdate = 1,
  HookLateUpdate = 2,
  HookDrawGui = 4,
  HookPhysics = 8,
  HookAll = 15,
  HookPrefetch = 16,  // overrides prefetch(): the frame walks call it a few components ahead
};

/// A behaviour attached to a scene object. The engine calls the lower-case hooks at fixed
/// moments (see docs/architecture.md for the frame order):
///   created()   once, when its object is first active in a running scene (also if disabled)
///   enabled()   each time it starts running (enabled and its object active in hierarchy)
///   started()   once, before its first update()
///   update(), lateUpdate(), drawGui()   every frame while running
///   triggerEntered/triggerLeft/contact   physics notices, after the physics step
///   focusLost() when the application loses focus
///   disabled()  each time it stops running (disabled, object deactivated, removed, scene left)
///   removed()   once, when it is removed (after disabled())
/// Components are copied with their copy constructor when a template is instantiated; the
/// engine bookkeeping below is never copied.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  // Components come from the component pool (see ComponentPool.h). The sized delete is
  // called with the dynamic type's size because the destructor is virtual.
  static void* operator new(std::size_t size) { return ComponentPool::allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { ComponentPool::release(p, size); }

  // Inline (defined in GameObject.h and Scene.h, which come in at the end of this header): a
  // crowd's components call them every frame, and an out-of-line call each was a few percent
  // of a large battle's frame.
  GameObject& gameObject() const { return *owner_; }
  inline Transform& transform() const;
  inline Scene& scene() const;
  inline Engine& engine() const;
  inline const Time& time() const;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  /// Enabled, its object active in hierarchy, in a running scene, not removed.
  bool isActiveAndEnabled() const { return running_; }
  /// Being removed: GameObject::getComponent no longer finds it, though it is still alive.
  bool removing() const { return removing_; }
  /// Leaves update() out, from the next call the frame would make, until resumeUpdate(); the
  /// component keeps its place in the frame's order and nothing else about it changes. For a
  /// crowd's components that wait for something rare (a hit) and would otherwise return at
  /// once, every frame, from memory nothing else reads. Stopping and starting again (disabled,
  /// deactivated) resumes it. Only while running: a component that is not has no place to keep.
  void pauseUpdate();
  /// Calls update() again from its own place in the order (this very frame, if the walk has
  /// not reached it yet).
  void resumeUpdate();

  /// Lists the authored fields in declaration order (see Fields); derived classes call their
  /// base class's fields() first.
  virtual void fields(Fields&) {}
  /// Called after a field listed by fields() was written from outside the component's own
  /// code while it runs (an animation track): components that tell others of their changes
  /// tell them here. Most read their fields when they need them and do nothing.
  virtual void fieldsWritten() {}

  /// Starts a timed sequence owned by this component; it ends when the component is removed
  /// or its object is deactivated.
  RoutineId startRoutine(Task task);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Engine hooks. Called by the engine only.
  virtual void created() {}
  virtual void enabled() {}
  virtual void started() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void drawGui() {}
  virtual void triggerEntered(Collider&) {}
  virtual void triggerLeft(Collider&) {}
  virtual void contact(Collider&) {}
  virtual void focusLost() {}
  /// Asks for the memory (beyond the component itself) that its update() or lateUpdate() reads
  /// first, with __builtin_prefetch; reads nothing that may be gone. The frame walks call it a
  /// few components before the hook, so a crowd's scattered data is loaded when it is needed.
  virtual void prefetch() const {}
  virtual void disabled() {}
  virtual void removed() {}

  /// Per-frame hooks overridden by T, known at compile time.
  template <class T>
  static constexpr std::uint8_t hooksOf() {
    std::uint8_t m = 0;
    if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= HookUpdate;
    if (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) m |= HookLateUpdate;
    if (!std::is_same_v<decltype(&T::drawGui), void (Component::*)()>) m |= HookDrawGui;
    if (!std::is_same_v<decltype(&T::triggerEntered), void (Component::*)(Collider&)> ||
        !std::is_same_v<decltype(&T::triggerLeft), void (Component::*)(Collider&)> ||
        !std::is_same_v<decltype(&T::contact), void (Component::*)(Collider&)>)
      m |= HookPhysics;
    if (!std::is_same_v<decltype(&T::prefetch), void (Component::*)() const>) m |= HookPrefetch;
    return m;
  }
  void setHooks(std::uint8_t mask) { hooks_ = mask; }
  std::uint8_t hooks() const { return hooks_; }
  /// The registered type (set by the registry's factories and by addComponent<T>).
  const ComponentType* type() const { return type_; }
  void setType(const ComponentType& t);
  /// Registered type name, or "component" when the type was never registered.
  const std::string& typeName() const;

 private:
  friend class GameObject;
  friend class Scene;
  friend class HookList;

  /// Brings the running state in line with enabled flag, object activity and scene state,
  /// calling created()/enabled()/disabled() on the way.
  void refresh();

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool running_ = false;
  bool createdDone_ = false;
  bool startedDone_ = false;
  bool pendingStart_ = false;
  bool removing_ = false;
  bool hasRoutines_ = false;
  std::uint8_t hooks_ = HookAll;
  const ComponentType* type_ = nullptr;
  std::int32_t listSlot_[3] = {-1, -1, -1};
};

}  // namespace kl

// The inline getters above need these types complete (GameObject.h brings Scene.h in).
#include "engine/core/GameObject.h"
