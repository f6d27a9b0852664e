#pragma once

namespace kl {

/// Registers Animator, ParticleSystem, LineRenderer and the AnimatorController asset for content.
void registerAnimTypes();

}  // namespace kl
