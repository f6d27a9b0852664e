#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/HookList.h"
#include "engine/core/Math.h"
#include "engine/core/Scheduler.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

class Engine;
class Template;

/// A scene: the objects of one level or menu, their per-frame call lists, their timed
/// sequences and pending removals. The engine runs one scene at a time; a scene that was never
/// started (the prototype scene that holds templates, or one being built by the loader) keeps
/// its objects inert: no hook runs until start().
class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }
  /// The engine's clock.
  const Time& time() const { return *time_; }
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool running() const { return running_; }

  /// A new empty object at the origin (under `parent` if given, keeping local values).
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  /// A copy of `original` and its subtree at a world position and rotation, as a root object.
  /// References inside the copied subtree are redirected to the copies. In a running scene the
  /// copy's created()/enabled() run before this returns; started() comes before its first
  /// update().
  GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation);
  /// A copy under `parent` (nullptr: a root) with the original's local position, rotation, scale.
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
  /// A copy under `parent` placed at a world position and rotation before any hook runs.
  GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent);
  GameObject& instantiate(const Template& t, Vec3 position, Quat rotation);
  GameObject& instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent);
  GameObject& instantiate(const Template& t, GameObject* parent = nullptr);

  /// Removes the object with its subtree at the end of the frame in which `delaySeconds` of
  /// scaled game time have passed (0: the end of this frame).
  void remove(GameObject& object, float delaySeconds = 0.f);
  void remove(Component& component, float delaySeconds = 0.f);
  /// Removes at once: disabled() and removed() run now and every Ref reads empty from now on;
  /// the memory is released at the end of the frame, so the caller may still be running on it.
  void removeNow(GameObject& object);
  void removeNow(Component& component);

  /// Root objects in order (objects being removed are skipped by every look-up).
  const std::vector<GameObject*>& roots() const { return roots_; }
  /// Object by a path of names from the roots ("HUD/TopBar/Coins"), or nullptr.
  GameObject* find(std::string_view path) const;
  GameObject* findWithTag(std::string_view tag, bool includeInactive = false) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag, bool includeInactive = false) const;
  /// The first component of type T in scene order (depth-first over the roots).
  template <class T>
  T* findFirst(bool includeInactive = false) const {
    return firstComponentIn<T>(*this, includeInactive);
  }
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const {
    return componentsIn<T>(*this, includeInactive);
  }
  /// Depth-first walk over every object in scene order; `f` returns false to stop.
  template <class F>
  void visit(bool includeInactive, F&& f) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
      if (!roots_[i]->visit(includeInactive, f)) return;
  }

  std::size_t objectCount() const { return objects_.size(); }
  Scheduler& scheduler() { return scheduler_; }
  std::size_t rootIndex(const GameObject& root) const;

  // Driven by the engine, in this order within a frame.
  void start();
  void runStartPhase();
  void runUpdate();
  void runRoutines();
  void runLateUpdate();
  void runDrawGui();
  void endOfFrame();
  void focusLost();
  /// Leaves the scene: disabled() for every running component, then removed() for every one.
  void shutdown();

 private:
  friend class Component;
  friend class Transform;

  struct PendingRemoval {
    Handle target;
    double dueAt;
  };

  void rootChanged(GameObject& o, bool wasRoot, bool isRoot);
  void startsRunning(Component& c);
  void stopsRunning(Component& c);
  GameObject& copySubtree(const GameObject& src, GameObject* parent, std::vector<std::pair<Object*, Object*>>& map);
  void activateCopy(GameObject& copy);
  void removeSubtree(GameObject& object);
  void bury(GameObject& object);
  void processRemovals();

  Engine* engine_;
  const Time* time_;
  std::string name_;
  int buildIndex_;
  bool running_ = false;
  bool shuttingDown_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  bool rootsDirty_ = false;
  HookList updates_{0}, lateUpdates_{1}, drawGuis_{2};
  std::vector<Handle> pendingStart_;
  std::vector<PendingRemoval> removals_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  Scheduler scheduler_;
};

inline Scene& Component::scene() const { return owner_->scene(); }
inline Engine& Component::engine() const { return owner_->scene().engine(); }
inline const Time& Component::time() const { return owner_->scene().time(); }

}  // namespace kl
