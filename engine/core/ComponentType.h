#pragma once

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Methods.h"
#include "engine/core/RegisteredName.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kl {

/// Everything the engine knows about one component type: how to make, copy and call it.
struct ComponentType {
  const std::string* name;
  std::uint8_t hooks;
  std::unique_ptr<Component> (*create)();
  std::unique_ptr<Component> (*clone)(const Component&);
  std::vector<MethodInfo> methods;
  const MethodInfo* method(std::string_view n) const;
  /// What dynamic_cast answered for a component of this type and the asked type number `asked`
  /// (see componentCast): -1 not asked yet, 0 no, 1 yes. Every component of a type has the
  /// same dynamic type, so one answer holds for all of them.
  mutable std::vector<std::int8_t> isA;
};

/// A number for each type getComponent is asked for, given on the first question.
inline int componentQuestions = 0;
template <class T>
int questionOf() {
  static const int n = componentQuestions++;
  return n;
}

/// dynamic_cast<T*>(&c), asked once per component type: a search for a component is mostly
/// misses, and each miss of dynamic_cast walks the class's bases comparing type names (the
/// start of every spawned enemy looked through the level that way, and a turret through its
/// target each frame).
template <class T>
T* componentCast(Component& c) {
  if constexpr (std::is_same_v<T, Component>) {
    return &c;
  } else if constexpr (std::is_base_of_v<Component, T> && std::is_convertible_v<T*, Component*>) {
    if (const ComponentType* type = c.type()) {
      const auto asked = static_cast<std::size_t>(questionOf<T>());
      if (asked >= type->isA.size()) type->isA.resize(asked + 1, -1);
      std::int8_t& is = type->isA[asked];
      if (is < 0) is = dynamic_cast<T*>(&c) ? 1 : 0;
      return is ? static_cast<T*>(&c) : nullptr;
    }
    return dynamic_cast<T*>(&c);
  } else {
    return dynamic_cast<T*>(&c);
  }
}

struct AssetType {
  const std::string* name;
  std::unique_ptr<DataAsset> (*create)();
  std::vector<MethodInfo> methods;
  const MethodInfo* method(std::string_view n) const;
};

template <class T>
concept HasMethods = requires(Methods& m) {
  T::methods(m);
};

template <class T>
ComponentType& componentType() {
  static_assert(std::is_base_of_v<Component, T>);
  static_assert(std::is_copy_constructible_v<T>,
                "components are copied when templates are instantiated: keep them copyable");
  static ComponentType type{&registeredName<T>(),
                            Component::hooksOf<T>(),
                            []() -> std::unique_ptr<Component> {
                              if constexpr (std::is_default_constructible_v<T>) {
                                auto c = std::make_unique<T>();
                                c->setType(componentType<T>());
                                return c;
                              } else {
                                return nullptr;
                              }
                            },
                            [](const Component& src) -> std::unique_ptr<Component> {
                              auto c = std::make_unique<T>(static_cast<const T&>(src));
                              c->setType(componentType<T>());
                              return c;
                            },
                            {}};
  return type;
}

template <class T>
AssetType& assetType() {
  static AssetType type{&registeredName<T>(), []() -> std::unique_ptr<DataAsset> { return std::make_unique<T>(); }, {}};
  return type;
}

}  // namespace kl
