/*
 * Registers the three collider classes and Rigidbody with the shared TypeRegistry instance, each
 * under a string that matches its class name exactly.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace kl {

void registerPhysicsTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.component<BoxCollider>("BoxCollider");
  r.component<SphereCollider>("SphereCollider");
  r.component<CapsuleCollider>("CapsuleCollider");
  r.component<Rigidbody>("Rigidbody");
}

}  // namespace kl
