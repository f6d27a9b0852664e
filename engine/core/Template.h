#pragma once

#include "engine/core/Resource.h"

namespace kl {

class GameObject;

/// A template file: one root object with components and children, built once into the
/// engine's prototype scene (never running) and copied by Scene::instantiate.
class Template : public Resource {
 public:
  static constexpr const char* kResourceKind = "template";
  explicit Template(GameObject* root = nullptr) : root_(root) {}
  GameObject* root() const { return root_; }

 private:
  GameObject* root_;
};

}  // namespace kl
