#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

/// A set of layers, one bit per layer index (bit 8 = layer 8).
using LayerMask = std::uint32_t;

/// The 32 named layers of a project. Every scene object sits on one layer (GameObject::layer);
/// queries take a mask of the layers they see. Layer 2 is reserved for objects that rays ignore
/// by default ("Ignore Raycast"); content may not rename it.
class PhysicsLayers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr LayerMask kAll = ~LayerMask{0};
  /// What rays hit when no mask is given: every layer but the ignore-raycast layer.
  static constexpr LayerMask kDefaultRaycast = kAll & ~(LayerMask{1} << kIgnoreRaycast);

  /// Starts with the platform's built-in names (Default, TransparentFX, Ignore Raycast, Water, UI).
  PhysicsLayers();

  /// Replaces the names: at most 32, an empty name leaves that layer unnamed. A longer list, a
  /// duplicate name or another name at index 2 is reported (naming `where`) and left out; the
  /// rest still applies. Returns false if anything was reported.
  bool setNames(const std::vector<std::string>& names, std::string_view where = "layers");
  /// Index of a named layer, or -1.
  int indexOf(std::string_view name) const;
  /// Name of layer `index` ("" when unnamed or out of range).
  const std::string& name(int index) const;
  /// Mask of the named layers; an unknown name is reported and adds nothing.
  LayerMask mask(std::initializer_list<std::string_view> names) const;
  LayerMask mask(const std::vector<std::string>& names) const;

 private:
  LayerMask addToMask(LayerMask m, std::string_view name) const;
  std::array<std::string, kCount> names_;
};

}  // namespace kl
