#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include "engine/core/Time.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The way-points a walker follows. It reads as a vector, but is never written in place: every
/// assignment makes (or finds) a whole list that no one changes after, and walkers given the same
/// way-points share it, so a crowd's walkers hold one list. Sharing is what lets a turret tell,
/// from the walker alone, that an enemy walks the very list it has measured.
class WayPointList {
 public:
  using Points = std::vector<kl::Ref<kl::GameObject>>;

  WayPointList() = default;
  WayPointList(const Points& points) { *this = points; }
  WayPointList& operator=(const Points& points);

  std::size_t size() const { return list_ ? list_->size() : 0; }
  bool empty() const { return size() == 0; }
  const kl::Ref<kl::GameObject>& operator[](std::size_t i) const { return (*list_)[i]; }
  const kl::Ref<kl::GameObject>& front() const { return list_->front(); }
  const kl::Ref<kl::GameObject>& back() const { return list_->back(); }
  Points::const_iterator begin() const { return list_ ? list_->begin() : Points::const_iterator(); }
  Points::const_iterator end() const { return list_ ? list_->end() : Points::const_iterator(); }
  /// The list itself: two walkers with the same one follow the same way-points (nullptr: none).
  const Points* shared() const { return list_.get(); }
  /// The list, kept alive by whoever holds it (so its address names no other list meanwhile).
  const std::shared_ptr<const Points>& hold() const { return list_; }

 private:
  std::shared_ptr<const Points> list_;
};

/// Walks a spawned enemy along the level's way-points, turning smoothly toward where it goes,
/// and hands over to EnemyStats.ReachedToEnd past the last one. Its presence is what makes an
/// enemy count as live for the win check. The position of the way-point it walks to is read
/// once, when it turns to it (way-points stand still while a level runs; one that is removed
/// is passed at once, as before): a crowd's step reads little more than its own transform.
/// Turning is the dear part of a step; its two halves are remembered with the exact inputs
/// they were made from, and taken again only while those stay the same bit for bit: the
/// facing for a direction (along a straight leg the direction often comes out the same to the
/// last bit), and a turn that has settled, where turning again would write back the rotation
/// it stands at.
class EnemyAI : public kl::Component {
  // What a step reads and writes comes first, beside the fields it reads: the first 176 bytes,
  // three or four cache lines of each walker where the step used to touch four or five. The
  // way-points and the turrets' measure (read by turrets, not by the step) close the block.
  bool ended_ = false;
  bool looked_ = false;
  bool isSettled_ = false;
  // goal_ is the position of way-point goalFor_ (goalObject_) while that object lives.
  std::int32_t goalFor_ = -1;
  kl::Ref<kl::GameObject> goalObject_;
  kl::Vec3 goal_{0.f};
  const kl::Time* clock_ = nullptr;  // the engine's, taken when it starts
  // lookRotation(direction) is facing_ for the unit direction lookFor_ (when looked_).
  kl::Vec3 lookFor_{0.f};
  // Turning from settled_ toward settledTo_ by settledBy_ writes settled_ back (when
  // isSettled_; a root only).
  float settledBy_ = 0.f;
  kl::Quat facing_{1, 0, 0, 0};
  kl::Quat settled_{1, 0, 0, 0};
  kl::Quat settledTo_{1, 0, 0, 0};

 public:
  float rotateSpeed = 2.f;
  float nextWaypointDistance = 0.2f;
  float speed = 1.f;
  // Next what a turret ranking by path left reads of every walker in its range, close after the
  // component's own fields that it reads too: mostly two cache lines in all.
  std::int32_t nextWaypoint = 0;
  /// A turret's last measure of the distance from this walker to a way-point, good while no
  /// transform has changed since (kl::Transform::changes()): turrets beside a crowd rank the
  /// same enemies over and over within a frame.
  struct Measure {
    std::uint64_t changes = 0;  // changes() + 1 when measured; 0: never
    kl::Handle to;
    float distance = 0.f;
  };
  mutable Measure measured;
  WayPointList wayPoints;

  void fields(kl::Fields& f) override;
  void started() override;
  void update() override;

  kl::Vec3 GetNextWayPoint() const;
  void UpdateNextWayPoint();

 private:
  void turn(kl::Transform& t, kl::Vec3 look, float len, float by);
};
