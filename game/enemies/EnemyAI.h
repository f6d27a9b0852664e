#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

/// Walks a spawned enemy along the level's way-points, turning smoothly toward where it goes,
/// and hands over to EnemyStats.ReachedToEnd past the last one. Its presence is what makes an
/// enemy count as live for the win check.
class EnemyAI : public kl::Component {
 public:
  float rotateSpeed = 2.f;
  float nextWaypointDistance = 0.2f;
  float speed = 1.f;
  std::vector<kl::Ref<kl::GameObject>> wayPoints;
  std::int32_t nextWaypoint = 0;

  void fields(kl::Fields& f) override;
  void started() override;
  void update() override;

  kl::Vec3 GetNextWayPoint() const;
  void UpdateNextWayPoint();

 private:
  bool ended_ = false;
};
