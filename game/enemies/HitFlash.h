#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace kl {
class MeshRenderer;
}
class EnemyStats;

/// Makes every hit on an enemy visible: when its health drops, the meshes under `body` flash
/// white and fade back within `seconds`. Watches the health the enemy's own stats keep, so
/// every source of damage (bullets, beams, bombs, hero powers) flashes alike. A per-instance
/// tint: no material is copied. The stats tell it when their health changes; between flashes
/// its update is paused (kl::Component::pauseUpdate), so an unhurt crowd costs the frame
/// nothing here.
class HitFlash : public kl::Component {
 public:
  kl::Ref<kl::GameObject> body;
  float seconds = 0.14f;
  float strength = 0.85f;

  kl::Ref<EnemyStats> stats;

  void fields(kl::Fields& f) override;
  void started() override;
  void update() override;

  /// The stats' health changed: the next update compares it with the health it saw last.
  void healthChanged();

 private:
  std::vector<kl::Ref<kl::MeshRenderer>> renderers_;
  float lastHealth_ = -1.f;
  float left_ = 0.f;
  bool changed_ = false;
  kl::Ref<HitFlash> next_;  // another flash on the same stats, told after this one
};
