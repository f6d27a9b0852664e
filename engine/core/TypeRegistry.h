#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Reflection.h"

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kl {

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
