#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace kl {
class Component;
class Scene;
}  // namespace kl

/// The game's colours with a meaning (a bonus cell, a health bar's fill, an out-of-reach price,
/// an enemy kind's body), each a named role with one colour per palette: the standard one and
/// one chosen to stay apart under the common colour-vision deficiencies. Content names roles,
/// never the colours of a palette: `PaletteColor` paints an element with a role, and the few
/// components that colour by code (price tags, the enemy-counter cells, the leak flash) look
/// their roles up here.
///
/// The player's choice lives in the preferences store ("palette": 0 standard, 1 colour-blind;
/// any other value reads as the nearest of the two, like the language). `store` writes it and
/// repaints the scene at once; everything made later paints itself when it is enabled.
class Palette : public kl::DataAsset {
 public:
  enum Choice : int { Standard = 0, ColourBlind = 1 };
  static constexpr int kChoiceCount = 2;
  static constexpr const char* kPreferenceKey = "palette";

  struct Role {
    std::string name;
    kl::Color standard;
    kl::Color colourBlind;
    void fields(kl::Fields& f);
  };
  /// Two roles a player must tell apart; `tools/colourvision` checks that they stay at least
  /// `apartAtLeast` (CIEDE2000) apart under each simulated colour-vision deficiency.
  struct Pair {
    std::string a, b;
    void fields(kl::Fields& f);
  };
  std::vector<Role> roles;
  std::vector<Pair> apart;
  float apartAtLeast = 10.f;

  void fields(kl::Fields& f) override;

  /// The role named `name`, or nullptr.
  const Role* find(std::string_view name) const;
  /// The colour of role `name` in palette `choice`; `fallback` (with one diagnostic per role)
  /// when the palette has no such role.
  kl::Color color(std::string_view name, int choice, kl::Color fallback) const;

  /// The stored choice, read through the preferences of `from`'s run (Standard without a store).
  static int stored(const kl::Component& from);
  /// Stores `choice` (clamped to the palettes) and repaints every palette user of `scene`.
  static void store(const kl::Component& from, int choice);
  /// Repaints every `PaletteColor` (also on inactive objects) and `PriceTag` of `scene`.
  static void repaint(kl::Scene& scene);

 private:
  mutable std::vector<std::string> reported_;
};
