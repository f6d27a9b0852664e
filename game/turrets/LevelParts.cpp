/*
 * Watches the turret's level each frame and switches the parts only when it differs from the one
 * last shown.
 */
#include "game/turrets/LevelParts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/turrets/TurretAI.h"

void LevelParts::fields(kl::Fields& f) { f("parts", parts); }

void LevelParts::started() {
  turret = gameObject().getComponentInChildren<TurretAI>(true);
  if (TurretAI* t = turret.get()) show(t->turretLevel);
}

void LevelParts::update() {
  if (TurretAI* t = turret.get(); t && t->turretLevel != shown_) show(t->turretLevel);
}

void LevelParts::show(int level) {
  shown_ = level;
  // Level 0 shows no part, level 1 the first, level 2 the first two.
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (kl::GameObject* p = parts[i].get()) p->setActive(static_cast<int>(i) + 1 <= level);
}
