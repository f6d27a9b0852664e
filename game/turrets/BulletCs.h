#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/common/BonusDamages.h"

#include <memory>

/// A homing bullet: flies straight at its target's aim point at constant speed and deals its
/// damage on arrival; vanishes without effect if its target dies first.
class BulletCs : public kl::Component {
 public:
  kl::Ref<kl::GameObject> target;
  bool destroySelf = false;
  float damage = 10.f;
  float speed = 10.f;
  kl::Ref<kl::Template> hitFx;  ///< an impact effect made where the bullet strikes (may be none)
  std::shared_ptr<const BonusDamages> bonusDamageDict;

  void fields(kl::Fields& f) override;
  void update() override;
  /// Aims the bullet; a damage of 0 or less keeps the template's own damage.
  void SetTarget(kl::GameObject* _target, float _damage, std::shared_ptr<const BonusDamages> bnsDic);
};
