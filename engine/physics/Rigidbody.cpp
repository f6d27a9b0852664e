#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace kl {

namespace {
// The world through the object's registered colliders: unlike a module look-up this stays
// right while a world is being torn down before the engine.
PhysicsWorld* worldOf(const GameObject& o) {
  for (Collider* c : o.getComponents<Collider>())
    if (c->world()) return c->world();
  return nullptr;
}
}  // namespace

void Rigidbody::fields(Fields& f) {
  Component::fields(f);
  f("mass", mass);
  f("drag", drag);
  f("angularDrag", angularDrag);
  f("useGravity", useGravity);
  f("isKinematic", isKinematic);
}

Vec3 Rigidbody::velocity() const {
  const PhysicsWorld* w = worldOf(gameObject());
  return w ? w->velocity(gameObject()) : Vec3(0.f);
}

void Rigidbody::setVelocity(Vec3 v) {
  if (PhysicsWorld* w = worldOf(gameObject())) w->setVelocity(gameObject(), v);
}

void Rigidbody::enabled() {
  if (PhysicsWorld* w = worldOf(gameObject())) w->bodyChanged(gameObject());
}

void Rigidbody::disabled() {
  if (PhysicsWorld* w = worldOf(gameObject())) w->bodyChanged(gameObject());
}

}  // namespace kl
