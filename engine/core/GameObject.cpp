#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

#include <cstddef>

namespace kl {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), transform_(*this), name_(std::move(name)) {
  // The transform's hot bytes run from its parent link to its watch bits.
  static_assert(offsetof(Transform, parent_) == 0);
  static_assert(offsetof(Transform, watch_) + sizeof(Transform::watch_) == Transform::kHotBytes);
}

GameObject::~GameObject() {
  // The components go first, while the object's transform, name and tag still stand (the fields
  // are laid out by line, so the members' own order would end those before the components).
  components_.clear();
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  touchHierarchy();
  hierarchyChanged();
}

void GameObject::touchHierarchy() {
  const std::uint64_t stamp = ++hierarchyClock_;
  for (GameObject* o = this; o; o = o->parent()) {
    o->hierarchyStamp_ = stamp;
    if (o->transform_.watch_ & Transform::WatchShape) [[unlikely]]
      Transform::watcher_(*o, Transform::WatchShape);
  }
}

void GameObject::hierarchyChanged() {
  const GameObject* p = parent();
  const bool now = activeSelf_ && (!p || p->activeInHierarchy_) && !removing_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  refreshComponents();
  // Copy: hooks run above may reparent children.
  const std::vector<Transform*> kids = transform_.children();
  for (Transform* c : kids) c->gameObject().hierarchyChanged();
}

void GameObject::refreshComponents() {
  // Index loop: a hook may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->refresh();
}

GameObject* GameObject::child(std::size_t index) const {
  Transform* t = transform_.child(index);
  return t ? &t->gameObject() : nullptr;
}

GameObject* GameObject::parent() const {
  Transform* p = transform_.parent();
  return p ? &p->gameObject() : nullptr;
}

GameObject* GameObject::find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (Transform* c : cur->transform_.children())
      if (!c->gameObject().removing_ && c->gameObject().name_ == part) {
        next = &c->gameObject();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
  const GameObject* p = parent();
  return p ? p->path() + "/" + name_ : name_;
}

Component& GameObject::addComponent(std::unique_ptr<Component> c) {
  c->owner_ = this;
  components_.push_back(std::move(c));
  Component& added = *components_.back();
  touchHierarchy();
  added.refresh();
  return added;
}

}  // namespace kl
