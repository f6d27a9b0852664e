#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kl {

/// Makes the colliders of its object move: a dynamic body is moved by the simulation (gravity,
/// collisions) and writes its pose back to the transform; a kinematic body (`isKinematic`) is
/// moved by code through its transform and pushes dynamic bodies out of its way. `isKinematic`,
/// `mass`, `useGravity` and the drags may change at run time; they apply at the next step.
/// A dynamic body simulates the first collider of its object; further colliders of that object
/// follow the transform like kinematic ones.
class Rigidbody : public Component {
 public:
  float mass = 1.f;
  float drag = 0.f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;

  void fields(Fields& f) override;

  /// Linear velocity in world units per second (zero for kinematic bodies and outside a world).
  Vec3 velocity() const;
  void setVelocity(Vec3 v);

  void enabled() override;
  void disabled() override;
};

}  // namespace kl
