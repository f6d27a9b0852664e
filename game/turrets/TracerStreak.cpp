/*
 * Keeps a two-point line on a moving object: point 1 at the object, point 0 trailing behind along
 * its latest step.
 */
#include "game/turrets/TracerStreak.h"

#include "engine/anim/LineRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

#include <algorithm>

void TracerStreak::fields(kl::Fields& f) { f("length", length); }

// At once, at the muzzle: the line must never show its authored points for a frame.
void TracerStreak::created() {
  line_ = gameObject().getComponent<kl::LineRenderer>();
  start_ = last_ = transform().position();
  if (kl::LineRenderer* l = line_.get()) {
    l->useWorldSpace = true;
    l->setPositionCount(2);
    l->setPosition(0, start_);
    l->setPosition(1, start_);
  }
}

void TracerStreak::lateUpdate() {
  kl::LineRenderer* l = line_.get();
  if (!l) return;
  const kl::Vec3 p = transform().position();
  const kl::Vec3 step = p - last_;
  // Steps under 0.0001 are too short to give a direction, so a halted bullet keeps its streak's
  // tail.
  if (glm::dot(step, step) > 1e-8f) {
    const kl::Vec3 dir = glm::normalize(step);
    // Never reaches behind the muzzle: 0.4 from the start, the streak is 0.4 long, not 1.1.
    const float back = std::min(length, glm::distance(p, start_));
    l->setPosition(0, p - dir * back);
    moved_ = true;
  } else if (!moved_) {
    l->setPosition(0, p);
  }
  l->setPosition(1, p);
  last_ = p;
}
