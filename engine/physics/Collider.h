#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

#include <cstdint>

namespace kl {

class PhysicsWorld;
class Rigidbody;

/// A collider's shape in world units (the object's scale applied), centred on the collider's
/// world centre and turned with its object.
struct ColliderShape {
  enum class Kind : std::uint8_t { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vec3 halfExtents{0.f};   // Box
  float radius = 0.f;      // Sphere, Capsule
  float halfHeight = 0.f;  // Capsule: half the distance between the centres of its caps
  int axis = 1;            // Capsule: 0 = X, 1 = Y, 2 = Z (local)
  bool operator==(const ColliderShape&) const = default;
};

/// Base of the box, sphere and capsule colliders: a solid shape or, with `isTrigger`, a volume
/// that only reports what enters and leaves it. A collider takes part in physics while it is
/// running (enabled, its object active); it follows its object's world position, rotation and
/// scale. Without a Rigidbody on its object it is static (it may still be moved by code).
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0.f};  // local offset of the shape from the object's origin

  void fields(Fields& f) override;

  /// The shape in world units for a given world scale of the object.
  virtual ColliderShape worldShape(Vec3 lossyScale) const = 0;
  /// World position of the shape's centre.
  Vec3 worldCenter() const;
  /// World axis-aligned box around the shape, from the current transform and fields.
  Bounds bounds() const;
  /// The running Rigidbody on this collider's object, or nullptr.
  Rigidbody* attachedRigidbody() const;
  /// The world this collider is registered with while it runs (nullptr without one).
  PhysicsWorld* world() const { return binding_.world; }

  void enabled() override;
  void disabled() override;

 private:
  friend class PhysicsWorld;
  // Registration in a world; never copied with the component.
  struct Binding {
    PhysicsWorld* world = nullptr;
    int slot = -1;
    Binding() = default;
    Binding(const Binding&) {}
    Binding& operator=(const Binding&) { return *this; }
    void reset() {
      world = nullptr;
      slot = -1;
    }
  } binding_;
};

/// The axis-aligned box around a shape placed at `center` turned by `rotation`.
Bounds shapeBounds(const ColliderShape& shape, Vec3 center, Quat rotation);

}  // namespace kl
