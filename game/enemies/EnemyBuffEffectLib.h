#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Methods.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

namespace kl {
class Engine;
class Transform;
}  // namespace kl

/// The heal effect shared by every level: heals every enemy around a point to full health and
/// puts a small magenta heal effect on each.
class EnemyBuffEffectLib : public kl::DataAsset {
 public:
  kl::Ref<kl::Template> healFx;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  /// Heals every enemy whose collider (layer "enemy") lies within 3 units of `Tr`. Called by
  /// authored events (a healer's animation).
  void BuffEffectHeal(kl::Transform& Tr);
};
