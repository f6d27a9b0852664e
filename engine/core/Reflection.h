#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/RegisteredName.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kl {

// Design note: field reflection.
// Every component, data asset and record lists its authored fields in declaration order:
//   void fields(Fields& f) { f("timeBetweenSpawns", timeBetweenSpawns); f("foreGround", foreGround); }
// `Fields` is a visitor; each visit hands over the field's name, its address and a FieldType,
// a static descriptor made once per C++ type by fieldType<T>(). Descriptors are plain data plus
// a few accessor functions, so every consumer (content reader, persisted JSON writer/reader,
// reference remapping of copies, selectors, docs) is one switch over FieldKind in a .cpp file
// and no JSON or registry code is instantiated in headers.

class Component;
class DataAsset;
class Fields;
class GameObject;
class Resource;
struct SceneCall;

enum class FieldKind { Bool, Int, Float, String, Vector2, Vector3, Vector4, Rotation, Rgba, Array, Record, Ref, Call };

/// What a Ref field may point at, and so how content names it.
enum class RefKind {
  Object,     // a scene object, by path
  Component,  // a component on a scene object, by the object's path
  Asset,      // a data asset, by file path
  Resource,   // a template, sprite, sound, font, ... by file path
};

struct FieldType {
  FieldKind kind;
  std::string_view typeName;  // for messages and docs
  // Int
  std::int64_t minValue = 0, maxValue = 0;
  std::int64_t (*getInt)(const void*) = nullptr;
  void (*setInt)(void*, std::int64_t) = nullptr;
  std::span<const std::string_view> enumNames;  // empty unless the enum declares names
  // Float
  double (*getFloat)(const void*) = nullptr;
  void (*setFloat)(void*, double) = nullptr;
  // Array
  const FieldType* element = nullptr;
  std::size_t (*size)(const void*) = nullptr;
  void (*resize)(void*, std::size_t) = nullptr;
  void* (*at)(void*, std::size_t) = nullptr;
  // Record
  void (*visit)(void*, Fields&) = nullptr;
  // Ref
  RefKind refKind = RefKind::Object;
  Object* (*getRef)(const void*) = nullptr;
  void (*setRef)(void*, Object*) = nullptr;
  bool (*accepts)(Object*) = nullptr;       // the right C++ type?
  Object* (*pick)(GameObject&) = nullptr;   // Component refs: the component on an object
  const std::string* targetName = nullptr;  // registered name of the target type
  std::string_view resourceKind;            // Resource refs: "template", "sprite", ...
};

/// The authored values a number field accepts, beyond what its C++ type holds: the content
/// reader refuses the others, naming the field. For a list of numbers it bounds every item.
struct Range {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool minExcluded = false;  // min itself is refused too ("above 0")
  bool contains(double v) const { return (minExcluded ? v > min : v >= min) && v <= max; }
};
inline constexpr Range kNotNegative{0};
inline constexpr Range kAboveZero{0, std::numeric_limits<double>::infinity(), true};

/// Visitor over a type's fields, in declaration order.
class Fields {
 public:
  virtual ~Fields() = default;
  template <class T>
  void operator()(const char* name, T& value);
  /// A number field (or list of numbers) whose authored values must lie in `range`.
  template <class T>
  void operator()(const char* name, T& value, const Range& range);
  virtual void field(const char* name, void* value, const FieldType& type) = 0;
  /// Visitors that check authored values override this; the others see a plain field.
  virtual void bounded(const char* name, void* value, const FieldType& type, const Range&) { field(name, value, type); }
};

template <class T>
const FieldType& fieldType();

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class T>
concept Record = !std::is_base_of_v<Object, T> && requires(T & t, Fields& f) {
  t.fields(f);
};

// An enum may declare content names for its values with an ADL-visible
//   constexpr std::span<const std::string_view> enumNames(MyEnum) { ... }
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T t) {
  { enumNames(t) } -> std::convertible_to<std::span<const std::string_view>>;
};

template <class T, bool = std::is_enum_v<T>>
struct IntegerOf {
  using type = T;
};
template <class T>
struct IntegerOf<T, true> {
  using type = std::underlying_type_t<T>;
};

template <class T>
FieldType makeIntType(std::string_view name) {
  using U = typename IntegerOf<T>::type;
  FieldType t{FieldKind::Int, name};
  t.minValue = static_cast<std::int64_t>(std::numeric_limits<U>::min());
  t.maxValue = std::numeric_limits<U>::max() > static_cast<std::uint64_t>(INT64_MAX)
                   ? INT64_MAX
                   : static_cast<std::int64_t>(std::numeric_limits<U>::max());
  t.getInt = [](const void* p) { return static_cast<std::int64_t>(*static_cast<const T*>(p)); };
  t.setInt = [](void* p, std::int64_t v) { *static_cast<T*>(p) = static_cast<T>(v); };
  if constexpr (NamedEnum<T>) t.enumNames = enumNames(T{});
  return t;
}

// Dependent on G so that GameObject need only be complete where a Ref field is instantiated.
template <class T, class G>
Object* pickComponent(G& g) {
  return g.template getComponent<T>();
}

template <class T>
FieldType makeRefType() {
  FieldType t{FieldKind::Ref, "reference"};
  t.getRef = [](const void* p) -> Object* { return static_cast<const Ref<T>*>(p)->get(); };
  t.setRef = [](void* p, Object* o) { *static_cast<Ref<T>*>(p) = Ref<T>(dynamic_cast<T*>(o)); };
  t.accepts = [](Object* o) { return o == nullptr || dynamic_cast<T*>(o) != nullptr; };
  if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
    t.refKind = RefKind::Object;
    t.typeName = "scene object";
  } else if constexpr (std::is_base_of_v<Component, T>) {
    t.refKind = RefKind::Component;
    t.pick = [](GameObject& g) -> Object* { return pickComponent<T>(g); };
    t.targetName = &registeredName<T>();
    t.typeName = "component";
  } else if constexpr (std::is_base_of_v<DataAsset, T>) {
    t.refKind = RefKind::Asset;
    t.targetName = &registeredName<T>();
    t.typeName = "data asset";
  } else {
    static_assert(std::is_base_of_v<Resource, T>, "Ref field of an unsupported type");
    t.refKind = RefKind::Resource;
    t.resourceKind = T::kResourceKind;
    t.typeName = T::kResourceKind;
  }
  return t;
}

template <class T>
FieldType makeFieldType() {
  if constexpr (std::is_same_v<T, bool>) {
    return {FieldKind::Bool, "bool"};
  } else if constexpr (std::is_enum_v<T>) {
    return makeIntType<T>("enum");
  } else if constexpr (std::is_integral_v<T>) {
    return makeIntType<T>("integer");
  } else if constexpr (std::is_floating_point_v<T>) {
    FieldType t{FieldKind::Float, "number"};
    t.getFloat = [](const void* p) { return static_cast<double>(*static_cast<const T*>(p)); };
    t.setFloat = [](void* p, double v) { *static_cast<T*>(p) = static_cast<T>(v); };
    return t;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return {FieldKind::String, "string"};
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return {FieldKind::Vector2, "[x, y]"};
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return {FieldKind::Vector3, "[x, y, z]"};
  } else if constexpr (std::is_same_v<T, Vec4>) {
    return {FieldKind::Vector4, "[x, y, z, w]"};
  } else if constexpr (std::is_same_v<T, Quat>) {
    return {FieldKind::Rotation, "rotation [x, y, z] in degrees"};
  } else if constexpr (std::is_same_v<T, Color>) {
    return {FieldKind::Rgba, "colour [r, g, b, a] or \"#rrggbb[aa]\""};
  } else if constexpr (std::is_same_v<T, SceneCall>) {
    return {FieldKind::Call, "scene call"};
  } else if constexpr (IsVector<T>::value) {
    using E = typename IsVector<T>::Element;
    static_assert(!std::is_same_v<E, bool>, "use std::vector<char> or a record for flag lists");
    FieldType t{FieldKind::Array, "list"};
    t.element = &fieldType<E>();
    t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
    t.resize = [](void* p, std::size_t n) { static_cast<T*>(p)->resize(n); };
    t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    return t;
  } else if constexpr (IsRef<T>::value) {
    return makeRefType<typename IsRef<T>::Target>();
  } else if constexpr (Record<T>) {
    FieldType t{FieldKind::Record, "record"};
    t.visit = [](void* p, Fields& f) { static_cast<T*>(p)->fields(f); };
    return t;
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be a reflected field");
  }
}

}  // namespace detail

template <class T>
const FieldType& fieldType() {
  static const FieldType type = detail::makeFieldType<T>();
  return type;
}

template <class T>
void Fields::operator()(const char* name, T& value) {
  field(name, &value, fieldType<T>());
}

template <class T>
void Fields::operator()(const char* name, T& value, const Range& range) {
  bounded(name, &value, fieldType<T>(), range);
}

/// Calls `f(name, value, type)` for every field of a component, asset or record.
template <class T, class F>
void forEachField(T& object, F&& f) {
  struct Visitor : Fields {
    F& fn;
    explicit Visitor(F& g) : fn(g) {}
    void field(const char* name, void* value, const FieldType& type) override { fn(name, value, type); }
  } v(f);
  object.fields(v);
}

}  // namespace kl
