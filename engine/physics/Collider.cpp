/*
 * Ties a collider to the physics world while it is enabled and computes its world-space box.
 * bounds() passes the scaled shape from the virtual worldShape, with the world centre and
 * rotation, to shapeBounds, which works from its arguments alone.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace kl {

void Collider::fields(Fields& f) {
  Component::fields(f);
  f("isTrigger", isTrigger);
  f("center", center);
}

Vec3 Collider::worldCenter() const { return transform().transformPoint(center); }

Bounds Collider::bounds() const {
  const Transform& t = transform();
  return shapeBounds(worldShape(t.lossyScale()), worldCenter(), t.rotation());
}

Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* body = gameObject().getComponent<Rigidbody>();
  // A body that is disabled or inactive counts as no body.
  return body && body->isActiveAndEnabled() ? body : nullptr;
}

void Collider::enabled() {
  if (PhysicsWorld* w = engine().module<PhysicsWorld>()) w->add(*this);
}

void Collider::disabled() {
  // Goes by the recorded binding, so a collider that joined no world has nothing to undo.
  if (binding_.world) binding_.world->remove(*this);
}

Bounds shapeBounds(const ColliderShape& shape, Vec3 center, Quat rotation) {
  const glm::mat3 r = glm::mat3_cast(rotation);
  switch (shape.kind) {
    case ColliderShape::Kind::Sphere:
      return {center, Vec3(shape.radius)};
    case ColliderShape::Kind::Capsule: {
      // The core segment's reach on each world axis: a half height of 1 tilted 45 degrees between
      // X and Y gives 0.71 on both, and the radius is then added on every axis.
      const Vec3 axis = glm::abs(r[shape.axis]) * shape.halfHeight;
      return {center, axis + Vec3(shape.radius)};
    }
    case ColliderShape::Kind::Box:
      break;
  }
  // Each world extent is the sum of the box's half-axes projected on that world axis.
  const Vec3 h = shape.halfExtents;
  // Half extents of 1 turned 45 degrees about Y give (1.41, 1, 1.41).
  return {center, glm::abs(r[0]) * h.x + glm::abs(r[1]) * h.y + glm::abs(r[2]) * h.z};
}

}  // namespace kl
