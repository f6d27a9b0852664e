/*
 * Turns a JSON selector into a scene object and reads the text an object shows. resolveSelector
 * first runs checkSelector, so the lookups after it can read members without testing their types
 * again. A string is walked name by name from the scene roots; an object form searches the scene
 * by tag, component type, bound call or reference field, then may step down through child
 * positions. Field contents are reached through reflection, so no component class needs to be
 * known here. Nothing is kept between calls.
 */
#include "app/Selector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

namespace kl::app {
namespace {

// At most eight digits pass, so the largest value is 99999999 and std::stoul in childByNameOrIndex
// cannot overflow. An empty part is not an index.
bool isIndex(std::string_view s) {
  return !s.empty() && s.size() < 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name match wins over a position: with children "A" and "0", the part "0" picks the second one.
// Objects being removed are neither matched nor counted, so positions refer to the remaining ones.
GameObject* childByNameOrIndex(const std::vector<GameObject*>& candidates, std::string_view part) {
  for (GameObject* c : candidates)
    if (!c->removing() && c->name() == part) return c;
  if (isIndex(part)) {
    const std::size_t i = std::stoul(std::string(part));
    std::size_t k = 0;
    for (GameObject* c : candidates)
      if (!c->removing() && k++ == i) return c;
  }
  return nullptr;
}

// For "HUD/Coins" the first pass looks for "HUD" among the roots, then the level becomes its
// children and the second pass looks for "Coins". There is no backtracking: if two siblings share
// a name, only the first is searched further.
GameObject* byPath(Scene& scene, std::string_view path) {
  std::vector<GameObject*> level(scene.roots().begin(), scene.roots().end());
  GameObject* cur = nullptr;
  while (true) {
    const std::size_t slash = path.find('/');
    // Without a slash left, substr(0, npos) yields the whole remainder, which is the last part.
    cur = childByNameOrIndex(level, path.substr(0, slash));
    if (!cur || slash == std::string_view::npos) return cur;
    path = path.substr(slash + 1);
    level.clear();
    for (std::size_t i = 0; i < cur->transform().childCount(); ++i) level.push_back(cur->child(i));
  }
}

// Splits at the first dot, so "A.b.c" gives "A" and "b.c". A missing dot or an empty side returns
// false and leaves both outputs untouched.
bool splitDotted(const std::string& s, std::string& type, std::string& member) {
  const std::size_t dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
  type = s.substr(0, dot);
  member = s.substr(dot + 1);
  return true;
}

// Does any scene call inside this field call type.method?
bool callsMethod(void* value, const FieldType& t, const std::string& type, const std::string& method) {
  // Arrays and records are searched recursively, so a call nested in a list of records is found
  // too; other kinds cannot hold one.
  switch (t.kind) {
    case FieldKind::Call: {
      auto* c = static_cast<SceneCall*>(value);
      return c->component == type && c->methodName == method;
    }
    case FieldKind::Array:
      for (std::size_t i = 0; i < t.size(value); ++i)
        if (callsMethod(t.at(value, i), *t.element, type, method)) return true;
      return false;
    case FieldKind::Record: {
      bool found = false;
      struct V : Fields {
        const std::string &type, &method;
        bool& found;
        V(const std::string& t, const std::string& m, bool& f) : type(t), method(m), found(f) {}
        void field(const char*, void* v, const FieldType& ft) override {
          // The visitor has no way to stop the walk, so a hit is latched and later fields skip the
          // search.
          found = found || callsMethod(v, ft, type, method);
        }
      } v(type, method, found);
      t.visit(value, v);
      return found;
    }
    default:
      return false;
  }
}

}  // namespace

// Returns a pointer to the component's own string, not a copy, so it must not outlive that
// component. An empty text still counts as found; nullptr means no component has a string field of
// that name.
const std::string* displayedText(const GameObject& o) {
  for (const auto& c : o.components()) {
    const std::string* text = nullptr;
    forEachField(*c, [&](const char* name, void* v, const FieldType& t) {
      if (!text && t.kind == FieldKind::String && std::string_view(name) == "text") text = static_cast<std::string*>(v);
    });
    if (text) return text;
  }
  return nullptr;
}

// Unknown members are refused rather than ignored, so a misspelt key is reported before the run
// instead of selecting another object.
bool checkSelector(const Json& s, std::string& error) {
  if (s.is_string()) {
    if (s.get<std::string>().empty()) {
      error = "an empty path selects nothing";
      return false;
    }
    return true;
  }
  if (!s.is_object()) {
    error = std::string("a selector is a path or an object, found ") + jsonKind(s);
    return false;
  }
  int forms = 0;
  for (auto it = s.begin(); it != s.end(); ++it) {
    const std::string& k = it.key();
    if (k == "tag" || k == "component" || k == "bound" || k == "field") {
      ++forms;
      if (!it->is_string()) {
        error = "selector \"" + k + "\" needs a string";
        return false;
      }
    } else if (k == "index") {
      if (!it->is_number_integer() || it->get<long long>() < 0) {
        error = "selector \"index\" needs a non-negative integer";
        return false;
      }
    } else if (k == "child") {
      if (!it->is_array() || !std::all_of(it->begin(), it->end(), [](const Json& c) {
            return c.is_number_integer() && c.get<long long>() >= 0;
          })) {
        error = "selector \"child\" needs a list of child positions";
        return false;
      }
    } else {
      error = "unknown selector member \"" + k + "\" (tag, component, bound, field, index, child)";
      return false;
    }
  }
  // Both {"index": 1}, with no form, and an object with "tag" and "component" together, with two,
  // end here.
  if (forms != 1) {
    error = "a selector names exactly one of tag, component, bound, field";
    return false;
  }
  // Runs after the loop has proved both values to be strings, so get cannot throw. The split parts
  // are discarded; only the shape matters here.
  std::string a, b;
  for (const char* k : {"bound", "field"})
    if (s.contains(k) && !splitDotted(s[k].get<std::string>(), a, b)) {
      error = std::string("selector \"") + k + "\" is written Type.member";
      return false;
    }
  return true;
}

GameObject* resolveSelector(Scene& scene, const Json& s, std::string& error) {
  if (!checkSelector(s, error)) return nullptr;
  const std::string shown = s.dump();
  if (s.is_string()) {
    GameObject* o = byPath(scene, s.get<std::string>());
    if (!o) error = "no object at path " + shown;
    return o;
  }
  // Counts from zero. An index past the last match leaves found null, which ends in the error at
  // the bottom.
  const std::size_t index = s.contains("index") ? s["index"].get<std::size_t>() : 0;
  GameObject* found = nullptr;
  if (s.contains("tag")) {
    const std::vector<GameObject*> all = scene.findAllWithTag(s["tag"].get<std::string>(), true);
    if (index < all.size()) found = all[index];
  } else if (s.contains("component")) {
    const std::string type = s["component"].get<std::string>();
    std::size_t k = 0;
    scene.visit(true, [&](const GameObject& o) {
      for (const auto& c : o.components())
        if (c->typeName() == type) {
          // The break makes index count objects, not components: an object carrying the type twice
          // uses up one position.
          if (k++ == index) found = const_cast<GameObject*>(&o);
          break;
        }
      return found == nullptr;
    });
  } else if (s.contains("bound")) {
    std::string type, method;
    // The result can be ignored because checkSelector has already refused anything that does not
    // split.
    splitDotted(s["bound"].get<std::string>(), type, method);
    std::size_t k = 0;
    scene.visit(true, [&](const GameObject& o) {
      for (const auto& c : o.components()) {
        bool calls = false;
        forEachField(
            *c, [&](const char*, void* v, const FieldType& t) { calls = calls || callsMethod(v, t, type, method); });
        // Counted once per object as well, however many of its components call the method.
        if (calls) {
          if (k++ == index) found = const_cast<GameObject*>(&o);
          break;
        }
      }
      return found == nullptr;
    });
  } else {
    std::string type, member;
    splitDotted(s["field"].get<std::string>(), type, member);
    bool sawType = false, sawField = false;
    scene.visit(true, [&](const GameObject& o) {
      for (const auto& c : o.components()) {
        if (c->typeName() != type) continue;
        sawType = true;
        forEachField(*c, [&](const char* name, void* v, const FieldType& t) {
          if (member != name || t.kind != FieldKind::Ref) return;
          sawField = true;
          Object* target = t.getRef(v);
          // A reference may name an object directly or one of its components; the latter leads to
          // the object that owns it. A null reference matches neither cast and leaves found null.
          if (auto* g = dynamic_cast<GameObject*>(target))
            found = g;
          else if (auto* comp = dynamic_cast<Component*>(target))
            found = &comp->gameObject();
        });
        return false;  // only the first such component counts
      }
      return true;
    });
    // Separates a wrong field name from a field that is there but empty; the latter gets the
    // general error below.
    if (sawType && !sawField) {
      error = "no reference field \"" + member + "\" on " + type;
      return nullptr;
    }
  }
  // Each position applies to the object reached so far: [1, 0] takes the second child, then that
  // one's first child.
  if (found && s.contains("child"))
    for (const Json& c : s["child"]) {
      found = found->child(c.get<std::size_t>());
      if (!found) break;
    }
  if (!found) error = "selector " + shown + " names no object";
  return found;
}

}  // namespace kl::app
