/*
 * Turns parsed JSON into the typed memory of engine fields, reporting each misfit through the
 * ReadContext under a slash-separated path. readFields collects a type's fields through its visit
 * function, matches JSON members to them by name and hands each match to readValue, which switches
 * on the field's kind and recurses for lists and nested records. An error does not throw: reading
 * goes on with the next member, so one pass can report several mistakes. Data assets and resources
 * are fetched from ctx.db on the spot. References to scene objects, and calls that need the scene,
 * are instead queued in ctx.refs and ctx.calls with the address of the value, so that memory must
 * stay in place until the queues are worked off.
 */
#include "engine/content/ContentReader.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Methods.h"
#include "engine/core/Resource.h"
#include "engine/core/TypeRegistry.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace kl {
namespace {

std::string expected(const char* what, const Json& j) {
  return std::string("expected ") + what + ", found " + jsonKind(j);
}

// A JSON number as a float; false with an error when it is not a number or too large for one
// (it would become infinity).
bool readFloat(const Json& j, float& out, const std::string& where, ReadContext& ctx) {
  if (!j.is_number()) {
    ctx.error(where, expected("a number", j));
    return false;
  }
  const double d = j.get<double>();
  // The comparison is negated so that NaN, which compares false with everything, is refused too.
  // As an example, 1e39 fails because the largest float is about 3.4e38.
  if (!(std::abs(d) <= std::numeric_limits<float>::max())) {
    ctx.error(where, "number " + j.dump() + " out of range for a float");
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// Needs exactly n numbers in the array and stops at the first bad one, naming its index in the
// path. Elements are stored as they are read, so a failure at index 1 has already overwritten
// out[0]; callers that need all or nothing pass a local array and copy it on success.
bool readFloats(const Json& j, float* out, std::size_t n, const char* what, const std::string& where,
                ReadContext& ctx) {
  if (!j.is_array() || j.size() != n) {
    // For an array of the wrong length the kind alone would not explain the refusal, so its length
    // is added to the message.
    ctx.error(where, expected(what, j) + (j.is_array() ? " of " + std::to_string(j.size()) : ""));
    return false;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (!readFloat(j[i], out[i], where + "/" + std::to_string(i), ctx)) return false;
  return true;
}

// Expects an integer value. The unsigned case is tested first because converting
// 18446744073709551615 to a signed 64-bit integer would give -1, which would then seem to fit.
bool fitsInt32(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
  const std::int64_t i = v.get<std::int64_t>();
  return i >= INT32_MIN && i <= INT32_MAX;
}

// Gives 0 to 15 for a hex digit in either case, such as 11 for 'b', and -1 for any other
// character.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void readColor(const Json& j, Color& c, const std::string& where, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 255, so the six-digit form is opaque. "#ff8000" has length 7 and gives (7
      // - 1) / 2 = 3 pairs, hence 255, 128, 0, 255; the nine-character form has a fourth pair that
      // replaces the alpha.
      int v[4] = {0, 0, 0, 255};
      bool ok = true;
      for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        const int hi = hexDigit(s[1 + 2 * i]), lo = hexDigit(s[2 + 2 * i]);
        // Once a pair fails, ok stays false, so the values computed from a -1 digit are never
        // used.
        ok = ok && hi >= 0 && lo >= 0;
        v[i] = hi * 16 + lo;
      }
      if (ok) {
        c = Color::bytes(v[0], v[1], v[2], v[3]);
        return;
      }
    }
    ctx.error(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // A three-number colour leaves the fourth entry at 1. Reading into this local array keeps c
    // unchanged when one of the numbers is refused.
    float f[4] = {1, 1, 1, 1};
    if (readFloats(j, f, j.size(), "a colour", where, ctx)) c = {f[0], f[1], f[2], f[3]};
    return;
  }
  ctx.error(where, expected("a colour [r, g, b, a] (0..1) or \"#rrggbb\"", j));
}

// "0 or more", "above 0", "0 to 2", "at most 5".
std::string rangeText(const Range& r) {
  auto num = [](double d) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", d);
    return std::string(b);
  };
  // A bound that is not finite means that side is open, which decides the wording.
  const bool low = std::isfinite(r.min), high = std::isfinite(r.max);
  if (low && high) return num(r.min) + " to " + num(r.max);
  if (low) return r.minExcluded ? "above " + num(r.min) : num(r.min) + " or more";
  if (high) return "at most " + num(r.max);
  return "any number";
}

// A null range accepts everything. The message quotes the JSON number as written rather than v,
// which may already have been rounded to a float.
bool inRange(double v, const Json& j, const Range* range, const std::string& where, ReadContext& ctx) {
  if (!range || range->contains(v)) return true;
  ctx.error(where, "expected " + rangeText(*range) + ", found " + j.dump());
  return false;
}

void readInt(const Json& j, void* value, const FieldType& t, const std::string& where, ReadContext& ctx,
             const Range* range) {
  // A name is stored as its position in enumNames: with the names "idle" and "run", "run" stores
  // 1. This path returns before the numeric checks below.
  if (j.is_string() && !t.enumNames.empty()) {
    const std::string s = j.get<std::string>();
    for (std::size_t i = 0; i < t.enumNames.size(); ++i)
      if (t.enumNames[i] == s) {
        t.setInt(value, static_cast<std::int64_t>(i));
        return;
      }
    std::string names;
    for (auto n : t.enumNames) names += (names.empty() ? "" : ", ") + std::string(n);
    ctx.error(where, "unknown value \"" + s + "\" (one of: " + names + ")");
    return;
  }
  std::int64_t v;
  // Large unsigned numbers are caught before the conversion to a signed integer, where they would
  // turn negative and could slip through the limit test.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) {
      ctx.error(where, "integer out of range");
      return;
    }
    v = static_cast<std::int64_t>(u);
  } else if (j.is_number_integer()) {
    v = j.get<std::int64_t>();
  } else {
    ctx.error(where, expected(t.enumNames.empty() ? "an integer" : "an integer or a value name", j));
    return;
  }
  // Limits of the field's own type come first, then the enum positions, then the authored range;
  // the value is stored only after all three.
  if (v < t.minValue || v > t.maxValue) {
    ctx.error(where, "integer " + std::to_string(v) + " out of range " + std::to_string(t.minValue) + ".." +
                         std::to_string(t.maxValue));
    return;
  }
  // A named enum's values are its names' positions: anything else names no value.
  if (!t.enumNames.empty() && (v < 0 || v >= static_cast<std::int64_t>(t.enumNames.size()))) {
    std::string names;
    for (std::size_t i = 0; i < t.enumNames.size(); ++i)
      names += (i ? ", " : "") + std::to_string(i) + " " + std::string(t.enumNames[i]);
    ctx.error(where, "integer " + std::to_string(v) + " names no value (one of: " + names + ")");
    return;
  }
  if (!inRange(static_cast<double>(v), j, range, where, ctx)) return;
  t.setInt(value, v);
}

void readCall(const Json& j, SceneCall& call, const std::string& where, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.error(where, expected("a call {\"target\", \"component\", \"method\", \"args\"}", j));
    return;
  }
  // Misspelt members are reported but do not end the reading, so the other parts of the call are
  // still checked.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "target" && k != "component" && k != "method" && k != "args" && k != "asset")
      ctx.error(where + "/" + k, "unknown member of a call (target, component, method, args, asset)");
  }
  // Fetches a required string member. When it is missing or of another kind the error is reported
  // here and an empty string is returned, so the callers need no check of their own.
  auto str = [&](const char* key) -> std::string {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
      ctx.error(where + "/" + key, it == j.end() ? std::string("missing") : expected("a string", *it));
      return {};
    }
    return it->get<std::string>();
  };
  const bool onAsset = j.contains("asset");
  if (onAsset) {
    call.asset = str("asset");
    for (const char* k : {"target", "component"})
      if (j.contains(k)) ctx.error(where + "/" + k, "a call on a data asset names no target object or component");
  } else {
    call.targetPath = str("target");
    call.component = str("component");
  }
  call.methodName = str("method");
  // Cleared first so that a call without "args", or with an empty list, does not keep an argument
  // flag from an earlier value.
  call.hasArg = false;
  if (auto a = j.find("args"); a != j.end()) {
    if (!a->is_array() || a->size() > 1) {
      ctx.error(where + "/args", "expected a list of at most one argument");
    } else if (a->size() == 1) {
      const Json& v = (*a)[0];
      call.hasArg = true;
      // Integers are tested before floats, so 3 becomes an int argument and 3.0 a float, while
      // 3000000000 is refused instead of being turned into a float. The second float test is
      // reached only after readFloat has reported the number, so it returns without another
      // message.
      if (v.is_boolean())
        call.arg = CallArg::of(v.get<bool>());
      else if ((v.is_number_integer() || v.is_number_unsigned()) && fitsInt32(v))
        call.arg = CallArg::of(static_cast<int>(v.get<std::int64_t>()));
      else if (v.is_number_integer() || v.is_number_unsigned())
        ctx.error(where + "/args/0", "integer " + v.dump() + " out of range for a 32-bit integer");
      else if (float f; v.is_number_float() && readFloat(v, f, where + "/args/0", ctx))
        call.arg = CallArg::of(f);
      else if (v.is_number_float())
        return;
      else if (v.is_string())
        call.arg = CallArg::of(v.get<std::string>());
      else if (v.is_object() && v.size() == 1 && v.contains("object") && v["object"].is_string())
        call.arg = CallArg::objectAt(v["object"].get<std::string>());
      else
        ctx.error(where + "/args/0", expected("a boolean, number, string or {\"object\": path}", v));
    }
  }
  if (onAsset && !call.asset.empty() && checkContentPath(call.asset, where + "/asset", ctx)) {
    // The asset is shared and loaded now; only an object argument waits for the scene.
    DataAsset* asset = ctx.db.asset(call.asset, ctx.errors);
    const AssetType* type = asset ? TypeRegistry::instance().findAsset(asset->typeName()) : nullptr;
    const MethodInfo* m = type ? type->method(call.methodName) : nullptr;
    std::string why;
    if (!asset)
      ctx.error(where + "/asset", "data asset \"" + call.asset + "\" could not be loaded");
    else if (!m)
      ctx.error(where + "/method", asset->typeName() + " has no bindable method \"" + call.methodName + "\"");
    else if (!callArgumentFits(call, *m, why))
      ctx.error(where + (call.hasArg && m->param != CallArg::Kind::None ? "/args/0" : "/args"), why);
    else {
      // Target and method are set together, only once the asset is loaded, the method found and
      // the argument accepted.
      call.target = Ref<Object>(asset);
      call.method = m;
    }
  }
  // In a data asset (an animator controller's clip events) the call keeps its authored form:
  // whoever uses the asset resolves it against its own objects.
  if (!ctx.scene) return;
  // A call on an asset is already complete here unless its argument is an object path, which needs
  // the scene.
  if (onAsset && call.arg.kind != CallArg::Kind::Object) return;
  // Queues the address of the call, not a copy, so whoever works off the queue fills in this very
  // object.
  ctx.calls.push_back({&call, where, ctx.base});
}

// null clears the reference. A refused path or a failed load reports an error and leaves the
// reference as it was.
void readRef(const Json& j, void* value, const FieldType& t, const std::string& where, ReadContext& ctx) {
  if (j.is_null()) {
    t.setRef(value, nullptr);
    return;
  }
  if (!j.is_string()) {
    ctx.error(where, expected("a path (string) or null", j));
    return;
  }
  const std::string path = j.get<std::string>();
  switch (t.refKind) {
    case RefKind::Object:
    case RefKind::Component:
      if (!ctx.scene) {
        ctx.error(where, "a data asset cannot refer to scene objects");
        return;
      }
      // The target is looked up later, so both the value and its FieldType must outlive the queue
      // entry.
      ctx.refs.push_back({value, &t, path, where, ctx.base});
      return;
    case RefKind::Asset: {
      if (!checkContentPath(path, where, ctx)) return;
      DataAsset* a = ctx.db.asset(path, ctx.errors);
      if (!a) {
        ctx.error(where, "data asset \"" + path + "\" could not be loaded");
      } else if (!t.accepts(a)) {
        // A loaded asset may still be of the wrong type, so it is checked before the pointer is
        // stored.
        ctx.error(where, "\"" + path + "\" is a " + a->typeName() + ", expected a " + *t.targetName);
      } else {
        t.setRef(value, a);
      }
      return;
    }
    case RefKind::Resource: {
      if (!checkContentPath(path, where, ctx)) return;
      Resource* r = ctx.db.resource(t.resourceKind, path, ctx.errors);
      if (!r)
        ctx.error(where, std::string(t.resourceKind) + " \"" + path + "\" could not be loaded");
      else if (!t.accepts(r))
        ctx.error(where, "\"" + path + "\" is not a " + std::string(t.resourceKind));
      else
        t.setRef(value, r);
      return;
    }
  }
}

}  // namespace

// Judges the text alone, without touching the disk. Only ".." as a whole path segment is refused:
// "a/../b" fails, while "a..b/c" passes. Backslashes are refused outright, so '/' is the only
// separator the tests have to consider.
bool checkContentPath(const std::string& path, const std::string& where, ReadContext& ctx) {
  const bool bad = path.empty() || path[0] == '/' || path.find('\\') != std::string::npos || path == ".." ||
                   path.starts_with("../") || path.find("/../") != std::string::npos || path.ends_with("/..");
  if (bad) ctx.error(where, "\"" + path + "\" is not a path inside the content tree");
  return !bad;
}

// The casts below are unchecked, so value must point to the C++ type that t.kind stands for. The
// range applies to integers and floats, and through a list to each of its elements; other kinds
// ignore it.
void readValue(const Json& j, void* value, const FieldType& t, const std::string& where, ReadContext& ctx,
               const Range* range) {
  switch (t.kind) {
    case FieldKind::Bool:
      if (j.is_boolean())
        *static_cast<bool*>(value) = j.get<bool>();
      else
        ctx.error(where, expected("true or false", j));
      return;
    case FieldKind::Int:
      readInt(j, value, t, where, ctx, range);
      return;
    case FieldKind::Float:
      // The number goes through a local, so the field changes only when both the float test and
      // the range test pass.
      if (float f; readFloat(j, f, where, ctx) && inRange(f, j, range, where, ctx)) t.setFloat(value, f);
      return;
    case FieldKind::String:
      if (j.is_string())
        *static_cast<std::string*>(value) = j.get<std::string>();
      else
        ctx.error(where, expected("a string", j));
      return;
    case FieldKind::Vector2:
      readFloats(j, &(*static_cast<Vec2*>(value))[0], 2, "[x, y]", where, ctx);
      return;
    case FieldKind::Vector3:
      readFloats(j, &(*static_cast<Vec3*>(value))[0], 3, "[x, y, z]", where, ctx);
      return;
    case FieldKind::Vector4:
      readFloats(j, &(*static_cast<Vec4*>(value))[0], 4, "[x, y, z, w]", where, ctx);
      return;
    // Rotations are authored as Euler angles in degrees but stored as a quaternion, so the angles
    // are read into a local array and converted only when all three are good.
    case FieldKind::Rotation: {
      float e[3];
      if (readFloats(j, e, 3, "Euler angles [x, y, z] in degrees", where, ctx))
        *static_cast<Quat*>(value) = eulerDegrees(Vec3(e[0], e[1], e[2]));
      return;
    }
    case FieldKind::Rgba:
      readColor(j, *static_cast<Color*>(value), where, ctx);
      return;
    case FieldKind::Array: {
      if (!j.is_array()) {
        ctx.error(where, expected("a list", j));
        return;
      }
      // The list gets its final size before any element is read, because reading an element may
      // queue its address and a later resize could move it.
      t.resize(value, j.size());
      for (std::size_t i = 0; i < j.size(); ++i)
        readValue(j[i], t.at(value, i), *t.element, where + "/" + std::to_string(i), ctx, range);
      return;
    }
    case FieldKind::Record:
      readFields(j, t.visit, value, "record", where, ctx);
      return;
    case FieldKind::Ref:
      readRef(j, value, t, where, ctx);
      return;
    case FieldKind::Call:
      readCall(j, *static_cast<SceneCall*>(value), where, ctx);
      return;
  }
}

// Fields without a JSON member are not touched. Names in reserved are skipped without an error,
// and any other unknown name is reported together with the names that would be accepted.
void readFields(const Json& j, void (*visit)(void*, Fields&), void* owner, std::string_view ownerName,
                const std::string& where, ReadContext& ctx, std::initializer_list<std::string_view> reserved) {
  if (!j.is_object()) {
    ctx.error(where, expected("an object", j));
    return;
  }
  struct Entry {
    const char* name;
    void* value;
    const FieldType* type;
    // Holds its own copy of the range, since the reference given to bounded() need not outlive
    // that call. The type is kept by address, so the FieldType must last beyond the visit.
    std::optional<Range> range;
  };
  struct Collect : Fields {
    std::vector<Entry> list;
    void field(const char* name, void* value, const FieldType& type) override {
      list.push_back({name, value, &type, std::nullopt});
    }
    void bounded(const char* name, void* value, const FieldType& type, const Range& range) override {
      list.push_back({name, value, &type, range});
    }
  } fields;
  // Fills the list completely before the loop starts; the Entry pointers taken below rely on it
  // not growing afterwards.
  visit(owner, fields);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
    const Entry* e = nullptr;
    for (const Entry& f : fields.list)
      if (key == f.name) e = &f;
    const std::string at = where + "/" + key;
    if (!e) {
      std::string names;
      for (const Entry& f : fields.list) names += (names.empty() ? "" : ", ") + std::string(f.name);
      ctx.error(at, "unknown field \"" + key + "\" of " + std::string(ownerName) +
                        (names.empty() ? " (it has no fields)" : " (fields: " + names + ")"));
      continue;
    }
    readValue(*it, e->value, *e->type, at, ctx, e->range ? &*e->range : nullptr);
  }
}

}  // namespace kl
