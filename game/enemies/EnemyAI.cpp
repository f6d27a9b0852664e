#include "game/enemies/EnemyAI.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "game/battle/WayPointMap.h"
#include "game/enemies/EnemyStats.h"

#include <algorithm>

WayPointList& WayPointList::operator=(const Points& points) {
  // The last few lists made are kept: a level's spawns all ask for the map's way-points, and
  // get the one list. Handles name an object once ever, so equal handles are the same points.
  static std::shared_ptr<const Points> recent[4];
  static std::size_t nextSlot = 0;
  if (points.empty()) {
    list_.reset();
    return *this;
  }
  const auto same = [&](const Points& a) {
    return std::equal(a.begin(), a.end(), points.begin(), points.end(),
                      [](const auto& x, const auto& y) { return x.handle() == y.handle(); });
  };
  for (const auto& r : recent)
    if (r && same(*r)) {
      list_ = r;
      return *this;
    }
  list_ = recent[nextSlot] = std::make_shared<const Points>(points);
  nextSlot = (nextSlot + 1) % std::size(recent);
  return *this;
}

void EnemyAI::fields(kl::Fields& f) {
  f("rotateSpeed", rotateSpeed);
  f("nextWaypointDistance", nextWaypointDistance);
  f("speed", speed);
}

void EnemyAI::started() {
  clock_ = &time();
  if (WayPointMap* map = scene().findFirst<WayPointMap>()) wayPoints = map->GetWayPointList();
  UpdateNextWayPoint();
}

kl::Vec3 EnemyAI::GetNextWayPoint() const {
  if (nextWaypoint < 0 || nextWaypoint >= static_cast<int>(wayPoints.size())) return transform().position();
  const kl::GameObject* w = wayPoints[static_cast<std::size_t>(nextWaypoint)].get();
  return w ? w->transform().position() : transform().position();
}

void EnemyAI::UpdateNextWayPoint() {
  ++nextWaypoint;
  if (nextWaypoint >= static_cast<int>(wayPoints.size()) && !ended_) {
    // Once past the end this component is removed by the death sequence; it must not call twice
    // while it waits for the end of the frame.
    ended_ = true;
    if (EnemyStats* stats = gameObject().getComponent<EnemyStats>()) stats->ReachedToEnd();
  }
}

void EnemyAI::update() {
  if (ended_) return;
  kl::Transform& t = transform();  // its object's, found from the component's first line
  const kl::Vec3 here = t.position();
  if (goalFor_ != nextWaypoint || !goalObject_) {
    // Without a way-point (gone, or an index past the list) the goal is where the enemy
    // stands, as GetNextWayPoint answers: it moves on at once.
    goalFor_ = nextWaypoint;
    goalObject_.reset();
    if (nextWaypoint >= 0 && nextWaypoint < static_cast<int>(wayPoints.size()))
      goalObject_ = wayPoints[static_cast<std::size_t>(nextWaypoint)];
    goal_ = GetNextWayPoint();
  }
  const kl::Vec3 w = goalObject_ ? goal_ : here;
  const kl::Vec3 target(w.x, here.y, w.z);
  const float dt = (clock_ ? *clock_ : time()).deltaTime;
  const kl::Vec3 p = kl::moveTowards(here, target, speed * dt);
  t.setPosition(p);
  const kl::Vec3 look = target - p;
  const float len = glm::length(look);  // which is glm::distance(p, target)
  if (len <= nextWaypointDistance) UpdateNextWayPoint();
  if (glm::dot(look, look) > 1e-12f) turn(t, look, len, dt * rotateSpeed);
}

void EnemyAI::turn(kl::Transform& t, kl::Vec3 look, float len, float by) {
  // As lookRotation(look), from the direction alone.
  kl::Quat facing(1, 0, 0, 0);
  if (!(len < 1e-6f)) {
    const kl::Vec3 dir = look / len;
    if (!looked_ || !kl::sameBits(dir, lookFor_)) {
      lookFor_ = dir;
      facing_ = kl::lookRotationOfDirection(dir);
      looked_ = true;
    }
    facing = facing_;
  }
  const kl::Quat from = t.rotation();
  const bool root = t.parent() == nullptr;
  // Settled: the write would store the rotation it has (and the position written just before
  // has marked the matrix stale already).
  if (root && isSettled_ && kl::sameBits(from, settled_) && kl::sameBits(facing, settledTo_) &&
      kl::sameBits(by, settledBy_))
    return;
  t.setRotation(kl::slerp(from, facing, by));
  isSettled_ = root && kl::sameBits(t.rotation(), from);
  if (isSettled_) {
    settled_ = from;
    settledTo_ = facing;
    settledBy_ = by;
  }
}
