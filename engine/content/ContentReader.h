#pragma once

// Internal to engine/content: the reader that turns JSON into objects, components and field
// values. Only ContentDatabase uses it.

#include "engine/content/ContentDatabase.h"
#include "engine/content/Json.h"
#include "engine/core/Reflection.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kl {

// Design note: reading content.
// Values are read field by field through the reflection descriptors. References to scene
// objects and scene-bound calls cannot be resolved while the file is still being read (the
// target may come later in the file), so they are queued with the place they came from and
// resolved once the whole scene or template exists; paths are relative to `base` (a
// template's root) or, when base is null, to the scene's roots. Data assets and resources are
// resolved at once through the database, which caches them.
struct ReadContext {
  ContentDatabase& db;
  ContentErrors& errors;
  std::string file;
  Scene* scene = nullptr;  // null while reading a data asset: scene references are refused

  struct PendingRef {
    void* value;
    const FieldType* type;
    std::string path;
    std::string where;
    GameObject* base;
  };
  struct PendingCall {
    SceneCall* call;
    std::string where;
    GameObject* base;
  };
  std::vector<PendingRef> refs;
  std::vector<PendingCall> calls;
  GameObject* base = nullptr;  // base of references read from now on

  void error(const std::string& where, const std::string& message) { errors.add(file, where, message); }
};

/// Reads one JSON value into a field of the given type; numbers outside `range` (when given)
/// are refused.
void readValue(const Json& j, void* value, const FieldType& type, const std::string& where, ReadContext& ctx,
               const Range* range = nullptr);
/// Reads the members of a JSON object into the fields visited by `visit` (strict: a member
/// naming no field is an error); members listed in `reserved` are skipped.
void readFields(const Json& j, void (*visit)(void*, Fields&), void* owner, std::string_view owner_name,
                const std::string& where, ReadContext& ctx, std::initializer_list<std::string_view> reserved = {});
/// Reads an object (and its subtree) from a scene or template file under `parent`.
GameObject* readObject(const Json& j, const std::string& where, GameObject* parent, ReadContext& ctx);
/// Resolves every queued reference and call; unresolvable ones are errors.
void resolvePending(ReadContext& ctx);
/// Checks that a content path stays inside the content tree; false with an error otherwise.
bool checkContentPath(const std::string& path, const std::string& where, ReadContext& ctx);

}  // namespace kl
