/*
 * Resolves component types, asset types and bindable methods by name in one registry for the
 * process. A name that is not found gives nullptr; the method lookups scan in list order, so the
 * first of two equal names wins.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/GameObject.h"

namespace kl {

const MethodInfo* ComponentType::method(std::string_view n) const {
  for (const MethodInfo& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

const MethodInfo* AssetType::method(std::string_view n) const {
  for (const MethodInfo& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  // Built during the first call, and only once even if threads arrive together.
  static TypeRegistry r;
  return r;
}

TypeRegistry::TypeRegistry() {
  Methods m;
  m("SetActive", &GameObject::setActive);
  gameObjectMethods_ = std::move(m.list());
}

const ComponentType* TypeRegistry::findComponent(std::string_view name) const {
  // The map's std::less<> compares a string_view directly, without building a std::string.
  auto it = components_.find(name);
  return it == components_.end() ? nullptr : it->second;
}

const AssetType* TypeRegistry::findAsset(std::string_view name) const {
  auto it = assets_.find(name);
  return it == assets_.end() ? nullptr : it->second;
}

const MethodInfo* TypeRegistry::gameObjectMethod(std::string_view name) const {
  for (const MethodInfo& m : gameObjectMethods_)
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace kl
