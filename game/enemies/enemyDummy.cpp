/*
 * Moves its object at constant speed from point to point of a list, each arrival choosing the next
 * index, which runs up to the last point and back down to the first.
 */
#include "game/enemies/enemyDummy.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

void enemyDummy::fields(kl::Fields& f) {
  f("WayPointMap", WayPointMap);
  f("speed", speed);
}

void enemyDummy::update() {
  if (!hasTarget_) {
    SetNextPoint();
    return;
  }
  kl::GameObject* target = nextPoint.get();
  if (!target) return;  // its point was removed: stand still
  const kl::Vec3 goal = target->transform().position();
  const kl::Vec3 p = kl::moveTowards(transform().position(), goal, speed * time().deltaTime);
  transform().setPosition(p);
  if (glm::distance(p, goal) <= 0.1f) SetNextPoint();
}

// With three points the choices run 0, 1, 2, 1, 0, 0, 1: the turn at the low end picks point 0
// twice. An empty list leaves hasTarget_ false, so update() asks again.
void enemyDummy::SetNextPoint() {
  const int count = static_cast<int>(WayPointMap.size());
  if (count == 0) return;
  if (!hasTarget_) {
    currentPointIndex = 0;
  } else if (goingForward) {
    if (++currentPointIndex >= count) {
      currentPointIndex = count >= 2 ? count - 2 : 0;
      goingForward = false;
    }
  } else if (--currentPointIndex < 0) {
    currentPointIndex = 0;
    goingForward = true;
  }
  hasTarget_ = true;
  nextPoint = WayPointMap[static_cast<std::size_t>(currentPointIndex)];
}
