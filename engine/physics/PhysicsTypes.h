#pragma once

namespace kl {

/// Registers the physics components for content: BoxCollider, SphereCollider, CapsuleCollider
/// and Rigidbody. Idempotent.
void registerPhysicsTypes();

}  // namespace kl
