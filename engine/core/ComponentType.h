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
};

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
