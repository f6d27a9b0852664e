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

/// The rotation Bullet reads off a basis (btMatrix3x3::getRotation), bit for bit: the same sums
/// in the same order, with the largest diagonal term's case written out on its own rather than
/// picked by index, which cost the crowd's turns as much as the arithmetic.
inline btQuaternion rotationOf(const btMatrix3x3& m) {
  const btScalar m00 = m[0].x(), m11 = m[1].y(), m22 = m[2].z();
  const btScalar trace = m00 + m11 + m22;
  if (trace > btScalar(0.0)) {
    btScalar s = btSqrt(trace + btScalar(1.0));
    const btScalar w = s * btScalar(0.5);
    s = btScalar(0.5) / s;
    return {(m[2].y() - m[1].z()) * s, (m[0].z() - m[2].x()) * s, (m[1].x() - m[0].y()) * s, w};
  }
  // The largest diagonal term i first, j and k following it round; t[3] is w.
  const int largest = m00 < m11 ? (m11 < m22 ? 2 : 1) : (m00 < m22 ? 2 : 0);
  btScalar t[4];
  const auto fill = [&](int i, int j, int k, btScalar ii, btScalar jj, btScalar kk) {
    btScalar s = btSqrt(ii - jj - kk + btScalar(1.0));
    t[i] = s * btScalar(0.5);
    s = btScalar(0.5) / s;
    t[3] = (m[k][j] - m[j][k]) * s;
    t[j] = (m[j][i] + m[i][j]) * s;
    t[k] = (m[k][i] + m[i][k]) * s;
  };
  if (largest == 0)
    fill(0, 1, 2, m00, m11, m22);
  else if (largest == 1)
    fill(1, 2, 0, m11, m22, m00);
  else
    fill(2, 0, 1, m22, m00, m11);
  return {t[0], t[1], t[2], t[3]};
}

}  // namespace kl
