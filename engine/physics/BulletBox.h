#pragma once

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <optional>

namespace kl {

/// The broadphase box Bullet gives a sphere or a capsule (the shape's getAabb widened by the
/// contact threshold, as btCollisionWorld::updateSingleAabb does), bit for bit, from values read
/// off the shape once: the crowd's moves then read neither the shape nor its collision object.
struct BulletBox {
  btVector3 half{0, 0, 0};  // the shape's half extents before turning
  bool turns = false;       // a capsule's box turns with it, a sphere's does not

  static std::optional<BulletBox> of(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
      case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar m = shape.getMargin();
        return BulletBox{btVector3(m, m, m), false};
      }
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(shape);
        BulletBox box{btVector3(c.getRadius(), c.getRadius(), c.getRadius()), true};
        box.half[c.getUpAxis()] = c.getRadius() + c.getHalfHeight();
        return box;
      }
      default:
        return std::nullopt;
    }
  }

  void at(const btTransform& pose, btVector3& min, btVector3& max) const {
    btVector3 extent = half;
    if (turns) {
      const btMatrix3x3 abs = pose.getBasis().absolute();
      extent = half.dot3(abs[0], abs[1], abs[2]);
    }
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    min = pose.getOrigin() - extent;
    max = pose.getOrigin() + extent;
    min -= threshold;
    max += threshold;
  }
};

}  // namespace kl
