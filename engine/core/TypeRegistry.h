#pragma once

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"

#include <map>
#include <memory>
#include <string>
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
};

template <class T>
concept HasMethods = requires(Methods& m) { T::methods(m); };

template <class T>
ComponentType& componentType() {
  static_assert(std::is_base_of_v<Component, T>);
  static_assert(std::is_copy_constructible_v<T>,
                "components are copied when templates are instantiated: keep them copyable");
  static ComponentType type{
      &registeredName<T>(), Component::hooksOf<T>(),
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
  static AssetType type{&registeredName<T>(),
                        []() -> std::unique_ptr<DataAsset> { return std::make_unique<T>(); }, {}};
  return type;
}

/// The names content uses for component and data-asset types, and their bindable methods.
/// Process-wide; every module registers its types once at start-up (registration is
/// idempotent), before any content loads.
class TypeRegistry {
 public:
  static TypeRegistry& instance();

  template <class T>
  void component(const std::string& name) {
    ComponentType& t = componentType<T>();
    registeredName<T>() = name;
    if constexpr (HasMethods<T>) {
      Methods m;
      T::methods(m);
      t.methods = std::move(m.list());
    }
    components_[name] = &t;
  }
  template <class T>
  void asset(const std::string& name) {
    AssetType& t = assetType<T>();
    registeredName<T>() = name;
    if constexpr (HasMethods<T>) {
      Methods m;
      T::methods(m);
      t.methods = std::move(m.list());
    }
    assets_[name] = &t;
  }

  const ComponentType* findComponent(std::string_view name) const;
  const AssetType* findAsset(std::string_view name) const;
  /// Methods bindable on a scene object itself ("component": "GameObject").
  const MethodInfo* gameObjectMethod(std::string_view name) const;
  const std::map<std::string, ComponentType*, std::less<>>& components() const { return components_; }
  const std::map<std::string, AssetType*, std::less<>>& assets() const { return assets_; }

 private:
  TypeRegistry();
  std::map<std::string, ComponentType*, std::less<>> components_;
  std::map<std::string, AssetType*, std::less<>> assets_;
  std::vector<MethodInfo> gameObjectMethods_;
};

}  // namespace kl
