#include "engine/content/PersistedJson.h"

#include "engine/content/Json.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"

#include <nlohmann/json.hpp>

namespace kl {
namespace {

Json writeValue(void* value, const FieldType& t);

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
      return floats(&(*static_cast<Vec2*>(value))[0], 2);
    case FieldKind::Vector3:
      return floats(&(*static_cast<Vec3*>(value))[0], 3);
    case FieldKind::Vector4:
      return floats(&(*static_cast<Vec4*>(value))[0], 4);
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
      for (std::size_t i = 0; i < n; ++i) a.push_back(writeValue(t.at(value, i), *t.element));
      return a;
    }
    case FieldKind::Record:
      return writeRecord(t.visit, value);
    case FieldKind::Ref: {
      Object* o = t.getRef(value);
      Json r = Json::object();
      r["instanceID"] = o ? o->instanceId() : 0;
      return r;
    }
    case FieldKind::Call:
      return nullptr;
  }
  return nullptr;
}

bool readFloats(const Json& j, float* out, std::size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!j[i].is_number()) return false;
  for (std::size_t i = 0; i < n; ++i) out[i] = j[i].get<float>();
  return true;
}

// Lenient reader: a value that does not fit leaves the field as it was.
void readValue(const Json& j, void* value, const FieldType& t);

void readRecord(const Json& j, void (*visit)(void*, Fields&), void* owner) {
  if (!j.is_object()) return;
  struct Reader : Fields {
    const Json& in;
    explicit Reader(const Json& i) : in(i) {}
    void field(const char* name, void* value, const FieldType& type) override {
      auto it = in.find(name);
      if (it != in.end()) readValue(*it, value, type);
    }
  } r(j);
  visit(owner, r);
}

void readValue(const Json& j, void* value, const FieldType& t) {
  switch (t.kind) {
    case FieldKind::Bool:
      if (j.is_boolean()) *static_cast<bool*>(value) = j.get<bool>();
      return;
    case FieldKind::Int:
      if (j.is_number_integer() || j.is_number_unsigned()) {
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return;
        const std::int64_t v = j.get<std::int64_t>();
        if (v >= t.minValue && v <= t.maxValue) t.setInt(value, v);
      }
      return;
    case FieldKind::Float:
      if (j.is_number()) t.setFloat(value, j.get<double>());
      return;
    case FieldKind::String:
      if (j.is_string()) *static_cast<std::string*>(value) = j.get<std::string>();
      return;
    case FieldKind::Vector2:
      readFloats(j, &(*static_cast<Vec2*>(value))[0], 2);
      return;
    case FieldKind::Vector3:
      readFloats(j, &(*static_cast<Vec3*>(value))[0], 3);
      return;
    case FieldKind::Vector4:
      readFloats(j, &(*static_cast<Vec4*>(value))[0], 4);
      return;
    case FieldKind::Rotation: {
      float e[3];
      if (readFloats(j, e, 3)) *static_cast<Quat*>(value) = eulerDegrees(Vec3(e[0], e[1], e[2]));
      return;
    }
    case FieldKind::Rgba: {
      float f[4];
      if (readFloats(j, f, 4)) *static_cast<Color*>(value) = {f[0], f[1], f[2], f[3]};
      return;
    }
    case FieldKind::Array:
      if (!j.is_array()) return;
      t.resize(value, j.size());
      for (std::size_t i = 0; i < j.size(); ++i) readValue(j[i], t.at(value, i), *t.element);
      return;
    case FieldKind::Record:
      readRecord(j, t.visit, value);
      return;
    case FieldKind::Ref:  // only meaningful in the run that wrote it: keep the current target
    case FieldKind::Call:
      return;
  }
}

void visitAsset(void* a, Fields& f) { static_cast<DataAsset*>(a)->fields(f); }

}  // namespace

std::string toPersistedJson(DataAsset& asset) { return writeRecord(&visitAsset, &asset).dump(); }

bool fromPersistedJson(DataAsset& asset, std::string_view text, std::string* error) {
  std::string e;
  std::optional<Json> j = parseJson(text, e);
  if (!j || !j->is_object()) {
    if (error) *error = j ? "the saved text is not a JSON object" : e;
    return false;
  }
  readRecord(*j, &visitAsset, &asset);
  return true;
}

}  // namespace kl
