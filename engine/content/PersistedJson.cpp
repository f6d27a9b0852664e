/*
 * Saves a data asset's fields as JSON text and loads them back, both by walking the reflected
 * fields with a visitor. Writing recurses between writeRecord and writeValue, reading between
 * Reader::record and Reader::value, and the two sides must agree on the form of each field kind.
 * Loading is strict: at the first problem, in the text or found by the asset itself, a snapshot
 * taken beforehand is applied again and the problem is returned.
 */
#include "engine/content/PersistedJson.h"

#include "engine/content/Json.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace kl {
namespace {

Json writeValue(void* value, const FieldType& t);

// Visits the owner's fields with a Writer that adds one member per field. Json keeps insertion
// order, so members appear in the order the fields are visited.
Json writeRecord(void (*visit)(void*, Fields&), void* owner) {
  struct Writer : Fields {
    Json out = Json::object();
    void field(const char* name, void* value, const FieldType& type) override {
      if (type.kind == FieldKind::Call) return;  // bindings belong to scenes, not to saved data
      out[name] = writeValue(value, type);
    }
  } w;
  visit(owner, w);
  return std::move(w.out);
}

// Each float is widened to double, so 0.1f is saved as 0.10000000149011612; narrowing that on load
// gives the same float again.
Json floats(const float* f, int n) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i) a.push_back(f[i]);
  return a;
}

Json writeValue(void* value, const FieldType& t) {
  switch (t.kind) {
    case FieldKind::Bool:
      return *static_cast<bool*>(value);
    case FieldKind::Int:
      return t.getInt(value);
    case FieldKind::Float:
      return t.getFloat(value);
    case FieldKind::String:
      return *static_cast<std::string*>(value);
    case FieldKind::Vector2:
      // Passes the address of the first component, which relies on the components lying one after
      // another in memory.
      return floats(&(*static_cast<Vec2*>(value))[0], 2);
    case FieldKind::Vector3:
      return floats(&(*static_cast<Vec3*>(value))[0], 3);
    case FieldKind::Vector4:
      return floats(&(*static_cast<Vec4*>(value))[0], 4);
    // Saved as three angles in degrees, not as the four numbers of the quaternion; the reader
    // converts them back with eulerDegrees.
    case FieldKind::Rotation: {
      const Vec3 e = toEulerDegrees(*static_cast<Quat*>(value));
      return floats(&e[0], 3);
    }
    case FieldKind::Rgba: {
      const Color& c = *static_cast<Color*>(value);
      const float f[4] = {c.r, c.g, c.b, c.a};
      return floats(f, 4);
    }
    case FieldKind::Array: {
      Json a = Json::array();
      const std::size_t n = t.size(value);
      // Each element is written by its own type, so arrays of records or of arrays recurse here.
      for (std::size_t i = 0; i < n; ++i) a.push_back(writeValue(t.at(value, i), *t.element));
      return a;
    }
    case FieldKind::Record:
      return writeRecord(t.visit, value);
    case FieldKind::Ref: {
      Object* o = t.getRef(value);
      Json r = Json::object();
      // 0 stands for no target.
      r["instanceID"] = o ? o->instanceId() : 0;
      return r;
    }
    // Writer skips fields of this kind, so only calls held as array elements get here; they become
    // null, which the reader passes over.
    case FieldKind::Call:
      return nullptr;
  }
  return nullptr;
}

// Saved text a player can touch is parsed with a small nesting bound: no persisted asset nests
// more than a few levels, and deep trees overflow the stack when copied or written.
constexpr int kMaxPersistedDepth = 32;

std::optional<Json> parsePersisted(std::string_view text, std::string& error) {
  bool tooDeep = false;
  // The flag stays set once the bound is passed, so everything after that is discarded as well.
  // The parser itself runs on to the end, which is why the flag is tested again after parsing.
  Json::parser_callback_t limit = [&](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxPersistedDepth) tooDeep = true;
    return !tooDeep;  // discarding keeps the built tree shallow while the parser finishes
  };
  try {
    Json j = Json::parse(text.begin(), text.end(), limit, true, false);
    if (tooDeep) {
      error = "nesting deeper than " + std::to_string(kMaxPersistedDepth) + " levels";
      return std::nullopt;
    }
    return j;
  } catch (const Json::exception& e) {
    std::string what = e.what();
    // Drops the library's prefix, such as "[json.exception.parse_error.101] ", and keeps the
    // readable part. A message without it is used whole.
    const std::size_t cut = what.find("] ");
    error = cut == std::string::npos ? what : what.substr(cut + 2);
    return std::nullopt;
  }
}

// Applies a parsed text to fields. A value that does not fit its field is a problem named by its
// JSON path: a strict reader stops at the first one, a lenient reader (restoring a snapshot)
// skips it and goes on.
struct Reader {
  bool strict;
  std::string problem;

  // Keeps only the first problem; later ones do not replace it. An empty path means the root
  // value.
  void misfit(const std::string& path, const std::string& what) {
    if (problem.empty()) problem = (path.empty() ? std::string("the top level") : path) + ": " + what;
  }
  // A lenient reader never stops, even after a misfit.
  bool stopped() const { return strict && !problem.empty(); }

  // The value must also fit a float: 1e39 is a finite double but would not survive the narrowing,
  // so it is refused. Integers count as numbers here.
  static bool finiteFloat(const Json& j) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    return std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max();
  }

  // True when `out` was filled.
  bool floats(const Json& j, float* out, std::size_t n, const std::string& path) {
    if (!j.is_array() || j.size() != n) {
      misfit(path, "expected an array of " + std::to_string(n) + " numbers");
      return false;
    }
    // All the numbers are checked before the first is stored, so [1, "x", 3] leaves `out`
    // untouched.
    for (std::size_t i = 0; i < n; ++i)
      if (!finiteFloat(j[i])) {
        misfit(path + "/" + std::to_string(i), "expected a finite number");
        return false;
      }
    for (std::size_t i = 0; i < n; ++i) out[i] = j[i].get<float>();
    return true;
  }

  // Goes by the fields, not by the members of the text: a field the text does not mention keeps
  // its value, and a member that names no field is ignored.
  void record(const Json& j, void (*visit)(void*, Fields&), void* owner, const std::string& path) {
    if (!j.is_object()) {
      misfit(path, std::string("expected an object, found ") + jsonKind(j));
      return;
    }
    struct Visitor : Fields {
      Reader& r;
      const Json& in;
      const std::string& path;
      Visitor(Reader& rd, const Json& i, const std::string& p) : r(rd), in(i), path(p) {}
      void field(const char* name, void* value, const FieldType& type) override {
        // The walk over the fields cannot be cut short from here, so after a strict failure the
        // remaining fields are visited but left alone.
        if (r.stopped() || type.kind == FieldKind::Call) return;  // calls belong to scenes
        auto it = in.find(name);
        if (it != in.end()) r.value(*it, value, type, path + "/" + name);
      }
    } v(*this, j, path);
    visit(owner, v);
  }

  void value(const Json& j, void* value, const FieldType& t, const std::string& path) {
    switch (t.kind) {
      case FieldKind::Bool:
        if (j.is_boolean())
          *static_cast<bool*>(value) = j.get<bool>();
        else
          misfit(path, std::string("expected true or false, found ") + jsonKind(j));
        return;
      case FieldKind::Int: {
        if (!j.is_number_integer()) {
          misfit(path, std::string("expected an integer, found ") + jsonKind(j));
          return;
        }
        // Unsigned values are compared as unsigned, because 18446744073709551615 read as a signed
        // number would be -1 and could pass. That branch tests only the upper bound, so it relies
        // on minValue being at most 0 and maxValue not being negative.
        const bool fits = j.is_number_unsigned()
                              ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(t.maxValue)
                              : j.get<std::int64_t>() >= t.minValue && j.get<std::int64_t>() <= t.maxValue;
        if (fits)
          t.setInt(value, j.get<std::int64_t>());
        else
          misfit(path, j.dump() + " is out of range");
        return;
      }
      case FieldKind::Float:
        if (finiteFloat(j))
          t.setFloat(value, j.get<double>());
        else
          misfit(path, std::string("expected a finite number, found ") + jsonKind(j));
        return;
      case FieldKind::String:
        if (j.is_string())
          *static_cast<std::string*>(value) = j.get<std::string>();
        else
          misfit(path, std::string("expected a string, found ") + jsonKind(j));
        return;
      case FieldKind::Vector2:
        floats(j, &(*static_cast<Vec2*>(value))[0], 2, path);
        return;
      case FieldKind::Vector3:
        floats(j, &(*static_cast<Vec3*>(value))[0], 3, path);
        return;
      case FieldKind::Vector4:
        floats(j, &(*static_cast<Vec4*>(value))[0], 4, path);
        return;
      case FieldKind::Rotation: {
        // Read into a temporary first, so the rotation changes only when all three angles are
        // good.
        float e[3];
        if (floats(j, e, 3, path)) *static_cast<Quat*>(value) = eulerDegrees(Vec3(e[0], e[1], e[2]));
        return;
      }
      case FieldKind::Rgba: {
        float f[4];
        if (floats(j, f, 4, path)) *static_cast<Color*>(value) = {f[0], f[1], f[2], f[3]};
        return;
      }
      case FieldKind::Array:
        if (!j.is_array()) {
          misfit(path, std::string("expected an array, found ") + jsonKind(j));
          return;
        }
        // The array takes the text's length before its elements are read. If a strict read then
        // stops halfway, the array is left partly filled, and fromPersistedJson has to put the old
        // values back.
        t.resize(value, j.size());
        // `this->` is needed because the parameter `value` hides the method of that name.
        for (std::size_t i = 0; i < j.size() && !stopped(); ++i)
          this->value(j[i], t.at(value, i), *t.element, path + "/" + std::to_string(i));
        return;
      case FieldKind::Record:
        record(j, t.visit, value, path);
        return;
      case FieldKind::Ref:
        // Only meaningful in the run that wrote it: the current target stays.
        if (!j.is_object() || !j.contains("instanceID") || !j["instanceID"].is_number_integer())
          misfit(path, "expected a reference {\"instanceID\": n}");
        return;
      case FieldKind::Call:
        return;
    }
  }
};

// The void* must come from a DataAsset*, the type it is cast back to.
void visitAsset(void* a, Fields& f) { static_cast<DataAsset*>(a)->fields(f); }

}  // namespace

// Invalid UTF-8 in a string field is written as U+FFFD rather than refused: saving never fails.
std::string toPersistedJson(DataAsset& asset) {
  // An indent of -1 gives compact text on one line, and `false` leaves non-ASCII characters as
  // UTF-8 instead of escaping them.
  return writeRecord(&visitAsset, &asset).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Fields are written straight into the live asset, so a caller must not rely on it staying
// unchanged while this runs. On success `error` is not touched, and it may be null.
bool fromPersistedJson(DataAsset& asset, std::string_view text, std::string* error) {
  std::string problem;
  std::optional<Json> j = parsePersisted(text, problem);
  if (j && !j->is_object()) problem = std::string("the text is ") + jsonKind(*j) + ", not a JSON object";
  // No problem at this point also means that `j` holds an object, so it can be dereferenced below.
  if (problem.empty()) {
    // Taken before the first field is written; any later and it would already hold new values.
    const std::string before = toPersistedJson(asset);
    Reader strict{true, {}};
    strict.record(*j, &visitAsset, &asset, "");
    problem = strict.problem;
    // The asset judges its own values once they are all in place, and a complaint here undoes the
    // load just as a misfit does.
    if (problem.empty()) problem = asset.persistedProblem();
    if (!problem.empty()) {
      // Back to the values it had, from the snapshot in this writer's own form.
      std::string ignored;
      // Lenient, so that one value that does not fit does not keep the fields after it from being
      // restored.
      Reader lenient{false, {}};
      if (std::optional<Json> old = parsePersisted(before, ignored)) lenient.record(*old, &visitAsset, &asset, "");
    }
  }
  if (!problem.empty() && error) *error = problem;
  return problem.empty();
}

}  // namespace kl
