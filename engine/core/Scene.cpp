/*
 * Owns a scene's objects and carries them from creation through their hooks to release. Storage
 * order in objects_ means nothing; roots_ and the transforms' child lists give the scene order. A
 * component that starts running waits in pendingStart_ until runStartPhase(), and only then joins
 * the per-frame call lists. Removal has two steps: hooks run and the object is retired, then its
 * memory waits in a graveyard until endOfFrame(). Hooks may create or remove objects, so loops
 * that call them work on copied lists, indices or handles.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <cassert>

namespace kl {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine),
      time_(&engine.time()),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      scheduler_(engine.time()) {}

Scene::~Scene() {
  if (running_) shutdown();
  // Routines may hold Refs and locals of components: end them before the objects go.
  scheduler_.clear();
  graveyard_.clear();
  componentGraveyard_.clear();
  objects_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  if (parent && &parent->scene() != this) {
    diagnostic("object \"" + name + "\" cannot be placed under \"" + parent->path() +
               "\" of another scene; made a root");
    parent = nullptr;
  }
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& o = *objects_.back();
  // bury() uses this index to take the object out of objects_ without a search, so it must be kept
  // equal to the object's position there.
  o.sceneSlot_ = static_cast<std::uint32_t>(objects_.size() - 1);
  if (parent) {
    o.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o.transform_);
    parent->touchHierarchy();
  } else {
    roots_.push_back(&o);
    o.touchHierarchy();
  }
  o.activeInHierarchy_ = o.activeSelf_ && (!o.parent() || o.parent()->activeInHierarchy_);
  return o;
}

void Scene::rootChanged(GameObject& o, bool wasRoot, bool isRoot) {
  if (wasRoot == isRoot) return;
  if (isRoot) {
    roots_.push_back(&o);
  } else {
    // Search from the back: recently made objects are the ones usually reparented.
    auto it = std::find(roots_.rbegin(), roots_.rend(), &o);
    // Turns the reverse iterator into a forward one at the same element: with roots A, B, C and a
    // match on B, next is at A and its base() is B.
    if (it != roots_.rend()) roots_.erase(std::next(it).base());
  }
}

// Position among the roots that are not being removed: with A, B under removal and C, the index of
// C is 1. An unlisted root gets the count of such roots.
std::size_t Scene::rootIndex(const GameObject& root) const {
  std::size_t i = 0;
  for (const GameObject* r : roots_) {
    if (r == &root) return i;
    if (!r->removing_) ++i;
  }
  return i;
}

GameObject* Scene::find(std::string_view path) const {
  // For "HUD/TopBar/Coins" the root name is "HUD" and "TopBar/Coins" is searched below it. If that
  // fails the loop goes on, since another root may have the same name.
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->removing_ || r->name() != first) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag, bool includeInactive) const {
  GameObject* found = nullptr;
  visit(includeInactive, [&](const GameObject& o) {
    if (o.tag() == tag) found = const_cast<GameObject*>(&o);
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag, bool includeInactive) const {
  std::vector<GameObject*> out;
  visit(includeInactive, [&](const GameObject& o) {
    if (o.tag() == tag) out.push_back(const_cast<GameObject*>(&o));
    return true;
  });
  return out;
}

// ---- copies ----

namespace {

using CopyMap = std::vector<std::pair<Object*, Object*>>;

// nullptr means that the object was not copied or the reference was empty; callers then leave the
// value alone.
Object* mapped(const CopyMap& map, Object* o) {
  for (const auto& [from, to] : map)
    if (from == o) return to;
  return nullptr;
}

// Redirects every reference into the copied subtree to the matching copy.
void remap(void* value, const FieldType& type, const CopyMap& map) {
  // References that lead out of the subtree stay as they are: if a copied turret refers to its own
  // barrel and to the player, only the barrel reference changes. Arrays and records recurse down
  // to their references.
  switch (type.kind) {
    case FieldKind::Ref:
      if (Object* to = mapped(map, type.getRef(value))) type.setRef(value, to);
      break;
    case FieldKind::Call: {
      auto* call = static_cast<SceneCall*>(value);
      if (Object* to = mapped(map, call->target.get())) call->target = Ref<Object>(to);
      if (Object* to = mapped(map, call->arg.object.get())) call->arg.object = Ref<Object>(to);
      break;
    }
    case FieldKind::Array: {
      const std::size_t n = type.size(value);
      for (std::size_t i = 0; i < n; ++i) remap(type.at(value, i), *type.element, map);
      break;
    }
    case FieldKind::Record: {
      struct Visitor : Fields {
        const CopyMap& m;
        explicit Visitor(const CopyMap& mm) : m(mm) {}
        void field(const char*, void* v, const FieldType& t) override { remap(v, t, m); }
      } v(map);
      type.visit(value, v);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Depth-first copy that adds an (original, copy) pair to the map for each object and component it
// makes. The caller must remap references through the finished map and then call activateCopy().
// Components and children already being removed are left out.
GameObject& Scene::copySubtree(const GameObject& src, GameObject* parent, CopyMap& map) {
  GameObject& o = createObject(src.name(), parent);
  map.emplace_back(const_cast<GameObject*>(&src), &o);
  o.tag_ = src.tag_;
  o.layer_ = src.layer_;
  o.activeSelf_ = src.activeSelf_;
  o.activeInHierarchy_ = false;  // nothing runs until the whole copy exists
  o.transform_.localPosition_ = src.transform_.localPosition_;
  o.transform_.localRotation_ = src.transform_.localRotation_;
  o.transform_.localScale_ = src.transform_.localScale_;
  o.transform_.markDirty();
  for (const auto& c : src.components_) {
    if (c->removing_) continue;
    assert(c->type_ && "components are made through componentType<T>() or addComponent<T>()");
    std::unique_ptr<Component> copy = c->type_->clone(*c);
    copy->owner_ = &o;
    map.emplace_back(c.get(), copy.get());
    o.components_.push_back(std::move(copy));
  }
  for (Transform* child : src.transform_.children())
    if (!child->gameObject().removing_) copySubtree(child->gameObject(), &o, map);
  return o;
}

// Switches a copy on from the top down, so an object's components are refreshed before those of
// its children. The child list is copied because hooks may change it.
void Scene::activateCopy(GameObject& copy) {
  const GameObject* p = copy.parent();
  copy.activeInHierarchy_ = copy.activeSelf_ && (!p || p->activeInHierarchy_);
  for (Transform* c : copy.transform_.children()) c->gameObject().activeInHierarchy_ = false;
  copy.refreshComponents();
  const std::vector<Transform*> kids = copy.transform_.children();
  for (Transform* c : kids) activateCopy(c->gameObject());
}

GameObject& Scene::instantiate(const GameObject& original, GameObject* parent) {
  CopyMap map;
  GameObject& root = copySubtree(original, parent, map);
  // Remapping waits for the complete map because a component may refer to an object copied after
  // it. Entries for GameObjects fail the cast and are skipped.
  for (std::size_t i = 0; i < map.size(); ++i)
    if (auto* c = dynamic_cast<Component*>(map[i].second))
      forEachField(*c, [&](const char*, void* v, const FieldType& t) { remap(v, t, map); });
  activateCopy(root);
  return root;
}

GameObject& Scene::instantiate(const GameObject& original, Vec3 position, Quat rotation) {
  return instantiate(original, position, rotation, nullptr);
}

GameObject& Scene::instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  CopyMap map;
  GameObject& root = copySubtree(original, parent, map);
  // Placed before anything runs, so created() already sees where the copy stands.
  root.transform_.setPositionAndRotation(position, rotation);
  for (std::size_t i = 0; i < map.size(); ++i)
    if (auto* c = dynamic_cast<Component*>(map[i].second))
      forEachField(*c, [&](const char*, void* v, const FieldType& t) { remap(v, t, map); });
  activateCopy(root);
  return root;
}

GameObject& Scene::instantiate(const Template& t, Vec3 position, Quat rotation) {
  assert(t.root());
  return instantiate(*t.root(), position, rotation);
}

GameObject& Scene::instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
  assert(t.root());
  return instantiate(*t.root(), position, rotation, parent);
}

GameObject& Scene::instantiate(const Template& t, GameObject* parent) {
  assert(t.root());
  return instantiate(*t.root(), parent);
}

// ---- removal ----

void Scene::remove(GameObject& object, float delaySeconds) {
  // A negative delay counts as 0; at game time 10 a delay of 2.5 gives dueAt 12.5. A handle is
  // stored, so a target that is gone by then resolves to nothing and the request is dropped.
  removals_.push_back({object.handle(), engine_->time().time + std::max(0.f, delaySeconds)});
}

void Scene::remove(Component& component, float delaySeconds) {
  removals_.push_back({component.handle(), engine_->time().time + std::max(0.f, delaySeconds)});
}

void Scene::removeSubtree(GameObject& object) {
  // Disable the whole subtree first, then tell every component it is removed.
  std::vector<GameObject*> subtree;
  struct Walk {
    static void collect(GameObject& o, std::vector<GameObject*>& out) {
      out.push_back(&o);
      for (Transform* c : o.transform().children()) collect(c->gameObject(), out);
    }
  };
  Walk::collect(object, subtree);
  for (GameObject* o : subtree) {
    o->removing_ = true;
    for (auto& c : o->components_) c->removing_ = true;
  }
  object.touchHierarchy();
  for (GameObject* o : subtree) {
    o->activeInHierarchy_ = false;
    o->refreshComponents();
  }
  for (GameObject* o : subtree)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      // Routines are stopped before removed() so that none resumes after it. The index loop
      // tolerates components that a hook adds to the object.
      Component& c = *o->components_[i];
      scheduler_.stopAll(c);
      if (c.createdDone_) c.removed();
    }
}

void Scene::bury(GameObject& object) {
  // Children first, so every object of the subtree leaves the object list.
  const std::vector<Transform*> kids = object.transform_.children();
  for (Transform* c : kids) bury(c->gameObject());
  for (auto& c : object.components_) c->retire();
  object.retire();
  // Read only after the children are buried, as that may have moved this object to another slot.
  // The last object then fills the gap: burying slot 1 of 4 moves slot 3 to 1 and updates its
  // sceneSlot_.
  const std::size_t slot = object.sceneSlot_;
  std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
  if (slot != objects_.size() - 1) {
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->sceneSlot_ = static_cast<std::uint32_t>(slot);
  }
  objects_.pop_back();
  graveyard_.push_back(std::move(owned));
}

void Scene::removeNow(GameObject& object) {
  if (!object.alive()) return;
  // If the flag is already set, removal of this object or of an ancestor has begun, and the hooks
  // are not run a second time.
  if (!object.removing_) removeSubtree(object);
  if (!object.alive()) return;  // a removed() hook may already have buried it
  if (GameObject* p = object.parent()) {
    p->touchHierarchy();
    auto& sib = p->transform_.children_;
    sib.erase(std::find(sib.begin(), sib.end(), &object.transform_));
    object.transform_.parent_ = nullptr;
  } else {
    // The pointer stays in roots_ until endOfFrame(), so a removal made during a walk over the
    // roots does not shift the list.
    rootsDirty_ = true;
  }
  bury(object);
}

void Scene::removeNow(Component& component) {
  if (!component.alive()) return;
  component.removing_ = true;
  component.refresh();
  scheduler_.stopAll(component);
  if (component.createdDone_) component.removed();
  if (!component.alive()) return;
  component.retire();
  auto& list = component.owner_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &component; });
  if (it == list.end()) return;
  component.owner_->touchHierarchy();
  // Ownership moves to the graveyard before the erase, because the component may be the one whose
  // hook is calling and must outlive this call.
  componentGraveyard_.push_back(std::move(*it));
  list.erase(it);
}

void Scene::processRemovals() {
  const double now = engine_->time().time;
  // removed() hooks may queue more removals: loop until nothing due is left.
  for (int pass = 0; pass < 64; ++pass) {
    std::vector<Handle> due;
    // Due entries are taken out before any hook runs, since hooks may push into removals_. The
    // pass limit bounds hooks that keep queueing removals; the rest waits for the next call.
    std::erase_if(removals_, [&](const PendingRemoval& r) {
      if (r.dueAt > now) return false;
      due.push_back(r.target);
      return true;
    });
    if (due.empty()) break;
    for (Handle h : due) {
      Object* o = Object::resolve(h);
      if (auto* g = dynamic_cast<GameObject*>(o))
        removeNow(*g);
      else if (auto* c = dynamic_cast<Component*>(o))
        removeNow(*c);
    }
  }
}

// ---- running ----

void Scene::startsRunning(Component& c) {
  // The first call only queues the component; runStartPhase() sets startedDone_ and calls again to
  // add it to the lists of its hooks. pendingStart_ prevents a second entry if it stops and runs
  // again before its start.
  if (!c.startedDone_) {
    if (!c.pendingStart_) {
      c.pendingStart_ = true;
      pendingStart_.push_back(c.handle());
    }
    return;
  }
  if (c.hooks_ & HookUpdate) updates_.add(c);
  if (c.hooks_ & HookLateUpdate) lateUpdates_.add(c);
  if (c.hooks_ & HookDrawGui) drawGuis_.add(c);
}

void Scene::stopsRunning(Component& c) {
  updates_.remove(c);
  lateUpdates_.remove(c);
  drawGuis_.remove(c);
}

void Scene::start() {
  if (running_) return;
  running_ = true;
  // Copy of the roots: hooks may create objects.
  const std::vector<GameObject*> roots = roots_;
  struct Walk {
    static void run(GameObject& o) {
      // A hook run earlier in the walk may have removed this object. Its memory lasts until
      // endOfFrame(), so the pointer can still be asked.
      if (!o.alive() || o.removing()) return;
      o.refreshComponents();
      const std::vector<Transform*> kids = o.transform().children();
      for (Transform* c : kids) run(c->gameObject());
    }
  };
  for (GameObject* r : roots) Walk::run(*r);
}

void Scene::runStartPhase() {
  // Index loop: components made by started() hooks start in this same phase.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    auto* c = static_cast<Component*>(Object::resolve(pendingStart_[i]));
    if (!c) continue;
    c->pendingStart_ = false;
    if (!c->running_ || c->startedDone_) continue;  // stopped before its start: starts later
    // Set before the hook, so a component that stops and runs again inside started() is not queued
    // for another start.
    c->startedDone_ = true;
    c->started();
    if (c->running_) startsRunning(*c);
  }
  pendingStart_.clear();
}

void Scene::runUpdate() {
  updates_.forEach([](Component& c) { c.update(); });
}

void Scene::runRoutines() { scheduler_.resumeDue(); }

void Scene::runLateUpdate() {
  // A crowd's late step (an animator, a billboard) reads a few scattered lines each and does
  // little with them: their prefetch() is called twelve calls ahead, so what it names has
  // arrived by the call; four left a large battle's steps waiting on memory.
  lateUpdates_.forEach<true, 12>([](Component& c) { c.lateUpdate(); });
}

void Scene::runDrawGui() {
  drawGuis_.forEach([](Component& c) { c.drawGui(); });
}

void Scene::focusLost() {
  std::vector<Component*> running;
  visit(false, [&](const GameObject& o) {
    for (const auto& c : o.components())
      if (c->isActiveAndEnabled()) running.push_back(c.get());
    return true;
  });
  // An earlier hook may remove a component further down the list; its handle then resolves to
  // nothing and it is skipped.
  std::vector<Handle> handles;
  for (Component* c : running) handles.push_back(c->handle());
  for (Handle h : handles)
    if (auto* c = static_cast<Component*>(Object::resolve(h))) c->focusLost();
}

void Scene::endOfFrame() {
  // Removals come first so that the routines they stop are destroyed by the compaction below and
  // the objects they bury are released in this same call.
  processRemovals();
  updates_.compact();
  lateUpdates_.compact();
  drawGuis_.compact();
  scheduler_.compact();
  // This has to come before the graveyards are emptied, because it calls alive() on buried roots.
  if (rootsDirty_) {
    std::erase_if(roots_, [](GameObject* r) { return !r->alive(); });
    rootsDirty_ = false;
  }
  graveyard_.clear();
  componentGraveyard_.clear();
}

void Scene::shutdown() {
  if (!running_ || shuttingDown_) return;
  shuttingDown_ = true;
  std::vector<Component*> all;
  // Inactive objects are included, because a component that has been created gets its removed()
  // even if it is off now.
  visit(true, [&](const GameObject& o) {
    for (const auto& c : o.components()) all.push_back(c.get());
    return true;
  });
  std::vector<Handle> handles;
  for (Component* c : all) handles.push_back(c->handle());
  // Every component is disabled before any is told it is removed.
  running_ = false;
  for (Handle h : handles)
    if (auto* c = static_cast<Component*>(Object::resolve(h))) c->refresh();
  for (Handle h : handles)
    if (auto* c = static_cast<Component*>(Object::resolve(h))) {
      c->removing_ = true;
      scheduler_.stopAll(*c);
      if (c->createdDone_) c->removed();
    }
  scheduler_.compact();
}

}  // namespace kl
