/*
 * Schedules one delayed removal of its whole object at start, with no per-frame work.
 */
#include "game/turrets/DestroyEffect.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

void DestroyEffect::fields(kl::Fields& f) { f("timeToDestroy", timeToDestroy, kl::kNotNegative); }

void DestroyEffect::started() { scene().remove(gameObject(), timeToDestroy); }
