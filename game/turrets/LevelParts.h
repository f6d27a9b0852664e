#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

class TurretAI;

/// Shows a turret's level on the turret itself: part i (an object of the turret's template,
/// authored hidden) is shown from level index i + 1 on, so a turret gains a band at level 2 and
/// more at level 3 as it is levelled up. Sits on the template's root; follows the `TurretAI`
/// below it, whoever changes its level.
class LevelParts : public kl::Component {
 public:
  std::vector<kl::Ref<kl::GameObject>> parts;

  kl::Ref<TurretAI> turret;

  void fields(kl::Fields& f) override;
  void started() override;
  void update() override;

 private:
  void show(int level);
  int shown_ = -1;
};
