#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

/// The menu's walker: moves an enemy back and forth along its own points, for show. It never
/// turns and never reaches an end.
class enemyDummy : public kl::Component {
 public:
  std::vector<kl::Ref<kl::GameObject>> WayPointMap;
  float speed = 1.f;
  kl::Ref<kl::GameObject> nextPoint;
  std::int32_t currentPointIndex = 0;
  bool goingForward = true;

  void fields(kl::Fields& f) override;
  void update() override;
  void SetNextPoint();

 private:
  bool hasTarget_ = false;  // nextPoint was chosen (it reads empty if that point was removed)
};
