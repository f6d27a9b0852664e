/*
 * Builds scene objects from parsed JSON. readObject makes one object, plain or as an instance of a
 * template, sets its own members, reads its components and comes back to itself through
 * readChildren for the subtree. ReadContext carries the scene, the error list and the queues
 * along. A mistake is added to the list with its JSON path and reading goes on where it can, so
 * one pass can report several. resolvePending has to run once the objects exist: it looks up the
 * queued paths, binds what they name and empties the queues.
 */
#include "engine/content/ContentReader.h"
#include "engine/core/Methods.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"

namespace kl {
namespace {

// Adapter that lets readFields reach a component through a plain function pointer. The void* must
// have been made from a Component*, as the cast back assumes exactly that type.
void visitComponent(void* c, Fields& f) { static_cast<Component*>(c)->fields(f); }

// All or nothing: the value is read into a copy, and `out` changes only if that added no error.
// readValue returns nothing, so the size of the error list before and after is what tells success.
bool readVec3(const Json& j, Vec3& out, const std::string& where, ReadContext& ctx) {
  static const FieldType& t = fieldType<Vec3>();
  const std::size_t before = ctx.errors.size();
  Vec3 v = out;
  readValue(j, &v, t, where, ctx);
  if (ctx.errors.size() != before) return false;
  out = v;
  return true;
}

// Reads one component entry into `c` (fields and the enabled flag).
void readComponentFields(const Json& j, Component& c, const std::string& where, ReadContext& ctx) {
  // The enabled flag is not one of the component's reflected fields here, so it is read by hand.
  if (auto e = j.find("enabled"); e != j.end()) {
    if (e->is_boolean())
      c.setEnabled(e->get<bool>());
    else
      ctx.error(where + "/enabled", std::string("expected true or false, found ") + jsonKind(*e));
  }
  // "type" and "enabled" are reserved because the strict reader would otherwise report them as
  // members naming no field.
  readFields(j, &visitComponent, &c, c.typeName(), where, ctx, {"type", "enabled"});
}

// Adds the listed components to `o`. With `mergeByType`, an entry whose type the object already
// has changes that component instead. A bad entry is reported and skipped, and the entries after
// it are still read.
void readComponents(const Json& list, GameObject& o, bool mergeByType, const std::string& where, ReadContext& ctx) {
  if (!list.is_array()) {
    ctx.error(where, std::string("expected a list of components, found ") + jsonKind(list));
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& cj = list[i];
    const std::string at = where + "/" + std::to_string(i);
    if (!cj.is_object()) {
      ctx.error(at, std::string("expected a component object, found ") + jsonKind(cj));
      continue;
    }
    auto t = cj.find("type");
    if (t == cj.end() || !t->is_string()) {
      ctx.error(at + "/type", "missing component type");
      continue;
    }
    const std::string typeName = t->get<std::string>();
    const ComponentType* type = TypeRegistry::instance().findComponent(typeName);
    if (!type) {
      ctx.error(at + "/type", "unknown component type \"" + typeName + "\"");
      continue;
    }
    if (mergeByType) {
      // On a template instance, an entry of a type the template already has overrides it.
      Component* existing = nullptr;
      // The first component of the type wins, so two entries of one type the template has both
      // land on that same component, the later one over the earlier.
      for (const auto& c : o.components())
        if (c->type() == type) {
          existing = c.get();
          break;
        }
      if (existing) {
        readComponentFields(cj, *existing, at, ctx);
        continue;
      }
    }
    std::unique_ptr<Component> c = type->create();
    if (!c) {
      ctx.error(at + "/type", "component type \"" + typeName + "\" cannot be made from content");
      continue;
    }
    // Fields are read before the object takes ownership. References queued meanwhile point into
    // the component, and they stay good because moving the unique_ptr does not move the component
    // itself.
    readComponentFields(cj, *c, at, ctx);
    o.addComponent(std::move(c));
  }
}

// The object members other than components and children.
void readObjectKeys(const Json& j, GameObject& o, const std::string& where, ReadContext& ctx) {
  // Every member is optional, and an absent one leaves the object as it is. That is what lets the
  // same function fill a new object, adjust a template instance and apply an override. A member
  // with a wrong value is reported and not applied.
  const Project& p = ctx.db.project();
  if (auto v = j.find("name"); v != j.end()) {
    if (v->is_string())
      o.setName(v->get<std::string>());
    else
      ctx.error(where + "/name", std::string("expected a string, found ") + jsonKind(*v));
  }
  if (auto v = j.find("tag"); v != j.end()) {
    if (!v->is_string())
      ctx.error(where + "/tag", std::string("expected a string, found ") + jsonKind(*v));
    else if (!p.hasTag(v->get<std::string>()))
      ctx.error(where + "/tag", "tag \"" + v->get<std::string>() + "\" is not declared in project.json");
    else
      o.setTag(v->get<std::string>());
  }
  if (auto v = j.find("layer"); v != j.end()) {
    if (v->is_string()) {
      // A negative index from the project means that the name is not declared.
      const int layer = p.layer(v->get<std::string>());
      if (layer < 0)
        ctx.error(where + "/layer", "layer \"" + v->get<std::string>() + "\" is not declared in project.json");
      else
        o.setLayer(layer);
    } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0 && v->get<std::int64_t>() < 32) {
      // The range test ran on 64 bits, so the narrowing is exact. An unsigned number of 2^63 or
      // more turns negative in that test and is refused, and 3.0 is refused too since it is not
      // stored as an integer.
      o.setLayer(static_cast<int>(v->get<std::int64_t>()));
    } else {
      ctx.error(where + "/layer", "expected a layer name or an index 0..31");
    }
  }
  if (auto v = j.find("position"); v != j.end()) {
    Vec3 pos = o.transform().localPosition();
    if (readVec3(*v, pos, where + "/position", ctx)) o.transform().setLocalPosition(pos);
  }
  if (auto v = j.find("rotation"); v != j.end()) {
    // The file gives Euler angles in degrees, which are converted to the rotation the transform
    // keeps.
    Vec3 e(0.f);
    if (readVec3(*v, e, where + "/rotation", ctx)) o.transform().setLocalRotation(eulerDegrees(e));
  }
  if (auto v = j.find("scale"); v != j.end()) {
    // A single number scales all three axes: 2 gives (2, 2, 2). It goes through readValue rather
    // than a plain get, so it meets the same checks as a float field.
    if (v->is_number()) {
      float f = 1.f;
      const std::size_t before = ctx.errors.size();
      readValue(*v, &f, fieldType<float>(), where + "/scale", ctx);
      if (ctx.errors.size() == before) o.transform().setLocalScale(Vec3(f));
    } else {
      Vec3 s = o.transform().localScale();
      if (readVec3(*v, s, where + "/scale", ctx)) o.transform().setLocalScale(s);
    }
  }
  if (auto v = j.find("active"); v != j.end()) {
    if (v->is_boolean())
      o.setActive(v->get<bool>());
    else
      ctx.error(where + "/active", std::string("expected true or false, found ") + jsonKind(*v));
  }
}

// The pointer readObject returns is not needed: a child that failed has already reported why, and
// its siblings are still read.
void readChildren(const Json& list, GameObject& o, const std::string& where, ReadContext& ctx) {
  if (!list.is_array()) {
    ctx.error(where, std::string("expected a list of objects, found ") + jsonKind(list));
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) readObject(list[i], where + "/" + std::to_string(i), &o, ctx);
}

// Reports each member of `j` that is not in `allowed`, so a misspelt name is not silently ignored.
// The callers here go on reading whatever it returns, which brings out the errors in the known
// members as well.
bool checkKeys(const Json& j, const std::string& where, ReadContext& ctx,
               std::initializer_list<std::string_view> allowed) {
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
      std::string names;
      for (auto a : allowed) names += (names.empty() ? "" : ", ") + std::string(a);
      ctx.error(where + "/" + it.key(), "unknown member \"" + it.key() + "\" (allowed: " + names + ")");
      ok = false;
    }
  return ok;
}

// Changes objects inside a template instance. Each key is a path looked up from the instance's
// root, and its value holds the changes for the object found there. Entries are applied in file
// order, so a later one works on the result of those before it.
void applyOverrides(const Json& overrides, GameObject& root, const std::string& where, ReadContext& ctx) {
  if (!overrides.is_object()) {
    ctx.error(where, std::string("expected an object of path: changes, found ") + jsonKind(overrides));
    return;
  }
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string at = where + "/" + it.key();
    GameObject* target = root.find(it.key());
    if (!target) {
      ctx.error(at, "the template has no object \"" + it.key() + "\"");
      continue;
    }
    const Json& change = *it;
    if (!change.is_object()) {
      ctx.error(at, std::string("expected an object, found ") + jsonKind(change));
      continue;
    }
    // "template" and "overrides" are not allowed here: an override changes an object that exists
    // and cannot replace it by another template.
    checkKeys(change, at, ctx,
              {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"});
    readObjectKeys(change, *target, at, ctx);
    // Merging by type, because the target already carries the template's components.
    if (auto c = change.find("components"); c != change.end())
      readComponents(*c, *target, true, at + "/components", ctx);
    if (auto c = change.find("children"); c != change.end()) readChildren(*c, *target, at + "/children", ctx);
  }
}

}  // namespace

// Needs ctx.scene to be set, since it is dereferenced without a test. Null comes back when `j` is
// not an object or its template cannot be used; otherwise the object is returned even if some of
// its members were reported as errors.
GameObject* readObject(const Json& j, const std::string& where, GameObject* parent, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.error(where, std::string("expected an object, found ") + jsonKind(j));
    return nullptr;
  }
  Scene& scene = *ctx.scene;
  if (auto t = j.find("template"); t != j.end()) {
    checkKeys(j, where, ctx,
              {"template", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children",
               "overrides"});
    if (!t->is_string()) {
      ctx.error(where + "/template", std::string("expected a template path, found ") + jsonKind(*t));
      return nullptr;
    }
    const std::string path = t->get<std::string>();
    // Checked before the database is asked, so a refused path is never loaded.
    if (!checkContentPath(path, where + "/template", ctx)) return nullptr;
    Template* tmpl = ctx.db.templateAt(path, ctx.errors);
    if (!tmpl) {
      // templateAt writes to the same error list; this entry adds the place in the current file
      // that asked for the template.
      ctx.error(where + "/template", "template \"" + path + "\" could not be loaded");
      return nullptr;
    }
    GameObject& o = scene.instantiate(*tmpl->root(), parent);
    readObjectKeys(j, o, where, ctx);
    if (auto c = j.find("components"); c != j.end()) readComponents(*c, o, true, where + "/components", ctx);
    // Overrides come before this instance's own children, so their paths are looked up while those
    // children do not exist yet. Swapping the two steps could make a path match an added child.
    if (auto c = j.find("overrides"); c != j.end()) applyOverrides(*c, o, where + "/overrides", ctx);
    if (auto c = j.find("children"); c != j.end()) readChildren(*c, o, where + "/children", ctx);
    return &o;
  }
  checkKeys(j, where, ctx,
            {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"});
  GameObject& o = scene.createObject("Object", parent);
  readObjectKeys(j, o, where, ctx);
  // No merging for a plain object: two entries of one type make two components.
  if (auto c = j.find("components"); c != j.end()) readComponents(*c, o, false, where + "/components", ctx);
  if (auto c = j.find("children"); c != j.end()) readChildren(*c, o, where + "/children", ctx);
  return &o;
}

namespace {

// From a template root, an empty path or "." means the root itself. From the scene there is no
// single root to stand for, so an empty path finds nothing.
GameObject* findFrom(ReadContext& ctx, GameObject* base, const std::string& path) {
  if (base) return path.empty() || path == "." ? base : base->find(path);
  return path.empty() ? nullptr : ctx.scene->find(path);
}

const char* baseText(GameObject* base) { return base ? "the template root" : "the scene root"; }

}  // namespace

void resolvePending(ReadContext& ctx) {
  for (const ReadContext::PendingRef& r : ctx.refs) {
    GameObject* o = findFrom(ctx, r.base, r.path);
    if (!o) {
      ctx.error(r.where, "no object \"" + r.path + "\" from " + baseText(r.base));
      continue;
    }
    // An Object reference takes the game object itself; for other kinds, `pick` chooses the
    // fitting part of that object, or null when it has none.
    if (r.type->refKind == RefKind::Object) {
      r.type->setRef(r.value, o);
      continue;
    }
    Object* c = r.type->pick(*o);
    if (!c) {
      ctx.error(r.where, "object \"" + r.path + "\" has no " + *r.type->targetName);
      continue;
    }
    r.type->setRef(r.value, c);
  }
  const TypeRegistry& reg = TypeRegistry::instance();
  for (const ReadContext::PendingCall& pc : ctx.calls) {
    SceneCall& call = *pc.call;
    // The argument is resolved before the asset test below, so calls on an asset get their object
    // argument as well.
    if (call.hasArg && call.arg.kind == CallArg::Kind::Object) {
      GameObject* o = findFrom(ctx, pc.base, call.arg.s);
      if (!o) {
        ctx.error(pc.where + "/args/0", "no object \"" + call.arg.s + "\" from " + baseText(pc.base));
        // An asset call may already be bound from reading; it is unbound here so that it cannot
        // run without its argument.
        call.target.reset();
        call.method = nullptr;
        continue;
      }
      call.arg.object = Ref<Object>(o);
    }
    if (!call.asset.empty()) continue;  // target and method were resolved as it was read
    GameObject* o = findFrom(ctx, pc.base, call.targetPath);
    if (!o) {
      ctx.error(pc.where + "/target", "no object \"" + call.targetPath + "\" from " + baseText(pc.base));
      continue;
    }
    Object* target = nullptr;
    const MethodInfo* m = nullptr;
    // The name "GameObject" addresses the object itself; any other name is matched against the
    // type names of its components, and the first match is taken.
    if (call.component == "GameObject") {
      target = o;
      m = reg.gameObjectMethod(call.methodName);
    } else {
      for (const auto& c : o->components())
        if (c->typeName() == call.component) {
          target = c.get();
          // A component without a type descriptor has no methods to look up, so it ends in the "no
          // bindable method" error.
          m = c->type() ? c->type()->method(call.methodName) : nullptr;
          break;
        }
      if (!target) {
        ctx.error(pc.where + "/component", "object \"" + call.targetPath + "\" has no " + call.component);
        continue;
      }
    }
    if (!m) {
      ctx.error(pc.where + "/method", call.component + " has no bindable method \"" + call.methodName + "\"");
      continue;
    }
    std::string why;
    if (!callArgumentFits(call, *m, why)) {
      // The path names the argument only if one was given and the method takes one; a missing or
      // surplus argument is reported on the whole list.
      ctx.error(pc.where + (call.hasArg && m->param != CallArg::Kind::None ? "/args/0" : "/args"), why);
      continue;
    }
    // Target and method are set together, after the last check, so a failed lookup never leaves
    // just one of them set.
    call.target = Ref<Object>(target);
    call.method = m;
  }
  // Emptied even after errors: the entries hold raw pointers into objects, and a second run would
  // resolve them again.
  ctx.refs.clear();
  ctx.calls.clear();
}

}  // namespace kl
