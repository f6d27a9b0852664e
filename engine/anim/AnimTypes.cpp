/*
 * Puts the animation types into the shared TypeRegistry under string names, components through one
 * call and the asset through another.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/LineRenderer.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/TypeRegistry.h"

namespace kl {

void registerAnimTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.component<Animator>("Animator");
  r.component<ParticleSystem>("ParticleSystem");
  r.component<LineRenderer>("LineRenderer");
  // Registered as an asset because an Animator refers to it through its controller field.
  r.asset<AnimatorController>("AnimatorController");
}

}  // namespace kl
