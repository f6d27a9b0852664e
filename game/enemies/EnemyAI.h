#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include "engine/core/Time.h"

#include <cstdint>
#include <vector>

/// Walks a spawned enemy along the level's way-points, turning smoothly toward where it goes,
/// and hands over to EnemyStats.ReachedToEnd past the last one. Its presence is what makes an
/// enemy count as live for the win check. The position of the way-point it walks to is read
/// once, when it turns to it (way-points stand still while a level runs; one that is removed
/// is passed at once, as before): a crowd's step reads little more than its own transform.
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
  // goal_ is the position of way-point goalFor_ (goalObject_) while that object lives.
  std::int32_t goalFor_ = -1;
  kl::Ref<kl::GameObject> goalObject_;
  kl::Vec3 goal_{0.f};
  const kl::Time* clock_ = nullptr;  // the engine's, taken when it starts
};
