#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentPool.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kl {

class Scene;
// ComponentType.h, which may be the header including this one.
template <class T>
ComponentType& componentType();
template <class T>
T* componentCast(Component& c);

/// A scene object: name, tag, layer, active flag, transform and an ordered list of components.
/// The scene owns it; its children are owned through the scene as well. Create objects with
/// Scene::createObject or Scene::instantiate, remove them with Scene::remove.
// Objects start a cache line each (they come from the object pool in whole lines) and keep
// the hierarchy stamp and the transform's hot bytes on their second line (see the fields): at
// 16-byte alignment behind the object's other fields they straddled two or three, and every
// walk that moves or reads a crowd (the updates, physics, the late update) paid for them all.
class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;
  // From the object pool: whole lines each, so the fields below keep their lines.
  static void* operator new(std::size_t size) { return ObjectPool::allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { ObjectPool::release(p, size); }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) {
    tag_ = std::move(tag);
    ++hierarchyClock_;
  }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Shows or hides the object and its subtree; components start or stop running at once.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  /// Child object by position, or nullptr.
  GameObject* child(std::size_t index) const;
  GameObject* parent() const;
  /// Descendant by a path of child names ("TopBar/Coins"), or nullptr.
  GameObject* find(std::string_view path) const;
  /// Path of names from the scene root ("HUD/TopBar/Coins").
  std::string path() const;
  /// True once removal was requested or done.
  bool removing() const { return removing_; }
  /// Changes whenever this object's subtree changes shape: a child added, removed or moved, an
  /// object in it shown, hidden or removed, a component in it added, removed, started or stopped.
  /// Caches of what a subtree holds (the interface layout) compare it instead of walking.
  std::uint64_t hierarchyStamp() const { return hierarchyStamp_; }
  /// Counts every move of an object to another parent (or to the roots), anywhere: the only way
  /// existing objects change order relative to each other.
  static std::uint64_t reparentCount() { return reparents_; }
  /// Moves on with every hierarchy stamp given anywhere and with every tag change: what a
  /// search of a scene for active components (or tags) finds stays the same while it stands.
  static std::uint64_t hierarchyClock() { return hierarchyClock_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->setType(componentType<T>());
    return static_cast<T&>(addComponent(std::move(c)));
  }
  /// Attaches a component; in a running scene its created()/enabled() run at once.
  Component& addComponent(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (!c->removing_)
        if (T* t = componentCast<T>(*c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->removing_)
        if (T* t = componentCast<T>(*c)) out.push_back(t);
    return out;
  }
  /// This object first, then its descendants depth-first; inactive objects only on request.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    return firstComponentIn<T>(*this, includeInactive);
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    return componentsIn<T>(*this, includeInactive);
  }
  /// This object first, then its ancestors.
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent())
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }

  /// Depth-first walk of this subtree in child order; `f` returns false to stop.
  template <class F>
  bool visit(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (removing_) return true;
    if (!f(*this)) return false;
    for (Transform* c : transform_.children())
      if (!c->gameObject().visit(includeInactive, f)) return false;
    return true;
  }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;

  /// Recomputes activeInHierarchy for the subtree and refreshes the components.
  void hierarchyChanged();
  void refreshComponents();
  /// Stamps this object and its ancestors: their subtrees changed shape.
  void touchHierarchy();

  // Laid out by line, for objects served whole from 64-byte lines (see operator new): the first
  // line holds what finding a component reads (the flags, the scene, the component list); the
  // second the hierarchy stamp and the transform's parent link, local values and dirty flag,
  // which is all a crowd's frame reads of most of its objects; the rest is read rarely.
  bool activeSelf_ = true;  // after Object's fields, in the tail they leave
  bool activeInHierarchy_ = true;
  bool removing_ = false;
  Scene* scene_;
  int layer_ = 0;
  std::uint32_t sceneSlot_ = 0;  // position in the scene's object list
  std::vector<std::unique_ptr<Component>> components_;
  std::uint64_t hierarchyStamp_ = 0;
  static inline std::uint64_t hierarchyClock_ = 0;
  static inline std::uint64_t reparents_ = 0;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
};

/// The first component of type T met by `walk.visit(includeInactive, ...)` (an object's
/// subtree or a whole scene, depth-first).
template <class T, class Walk>
T* firstComponentIn(const Walk& walk, bool includeInactive) {
  T* found = nullptr;
  walk.visit(includeInactive, [&](const GameObject& o) {
    found = o.getComponent<T>();
    return found == nullptr;
  });
  return found;
}

/// Every component of type T met by the walk, in its order.
template <class T, class Walk>
std::vector<T*> componentsIn(const Walk& walk, bool includeInactive) {
  std::vector<T*> out;
  walk.visit(includeInactive, [&](const GameObject& o) {
    for (T* t : o.getComponents<T>()) out.push_back(t);
    return true;
  });
  return out;
}

inline Transform& Component::transform() const { return owner_->transform(); }

}  // namespace kl

// Component's inline scene getters need Scene complete, and Scene needs GameObject.
#include "engine/core/Scene.h"
