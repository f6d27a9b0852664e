#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/common/BonusDamages.h"

#include <memory>
#include <string>
#include <vector>

/// A bomb on a fixed-time arc to where its target stood when it was fired (at height 0.5); on
/// landing it damages every enemy within its radius.
class BombCs : public kl::Component {
 public:
  kl::Vec3 targetPos{0.f};
  std::shared_ptr<const BonusDamages> bonusDamageDict;
  float damage = 0.f;
  /// Layers the blast catches, by name.
  std::vector<std::string> layerMask{"enemy"};
  float journeyTime = 1.f;
  float radius = 2.f;
  kl::Ref<kl::Template> explosion;
  kl::Ref<kl::Template> expSfx;
  float startTime = 0.f;
  kl::Vec3 startPos{0.f};

  void fields(kl::Fields& f) override;
  void started() override;
  void update() override;
  void SetTarget(kl::Vec3 _target, float _damage, std::shared_ptr<const BonusDamages> bnsDic);

 private:
  void explode();
  bool exploded_ = false;
};
