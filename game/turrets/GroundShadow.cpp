/*
 * Pins a disc to the ground below its parent every frame, after the updates, undoing the position
 * and rotation it would inherit.
 */
#include "game/turrets/GroundShadow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

#include <algorithm>

void GroundShadow::fields(kl::Fields& f) {
  f("groundHeight", groundHeight);
  f("size", size);
  f("fadeHeight", fadeHeight);
}

void GroundShadow::lateUpdate() {
  kl::Transform& t = transform();
  const kl::GameObject* parent = gameObject().parent();
  const kl::Vec3 above = parent ? parent->transform().position() : t.position();
  const float height = std::max(0.f, above.y - groundHeight);
  // With size 0.6 and fadeHeight 6, a height of 6 gives 0.6 / 2 = 0.3. The 0.01 floor avoids
  // dividing by zero.
  const float w = size / (1.f + height / std::max(fadeHeight, 0.01f));
  t.setPosition(kl::Vec3(above.x, groundHeight, above.z));
  t.setRotation(kl::Quat(1, 0, 0, 0));
  // Scale is local: the parent is a projectile at scale 1.
  t.setLocalScale(kl::Vec3(w, 0.01f, w));
}
