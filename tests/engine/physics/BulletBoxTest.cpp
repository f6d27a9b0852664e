#include "engine/core/BitCast.h"
#include "engine/physics/BulletBox.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace kl {
namespace {

// The box the world hands the broadphase for a moved sphere or capsule must be the one Bullet's
// updateSingleAabb would have made, bit for bit: the grid's pairs and their order hang on it.
TEST(BulletBox, IsBulletsOwnBroadphaseBoxBitForBit) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  shapes.push_back(std::make_unique<btSphereShape>(0.45f));
  shapes.push_back(std::make_unique<btSphereShape>(1e-4f));
  shapes.push_back(std::make_unique<btCapsuleShape>(0.45f, 0.9f));
  shapes.push_back(std::make_unique<btCapsuleShapeX>(0.3f, 2.7f));
  shapes.push_back(std::make_unique<btCapsuleShapeZ>(1.7f, 0.f));
  std::mt19937 random(5);
  std::uniform_real_distribution<float> any(-1.f, 1.f), far(-5e3f, 5e3f);
  const auto bits = [](const btVector3& v) {
    return std::array{bitCast<std::uint32_t>(v.x()), bitCast<std::uint32_t>(v.y()), bitCast<std::uint32_t>(v.z())};
  };
  for (auto& shape : shapes) {
    const std::optional<BulletBox> box = BulletBox::of(*shape);
    ASSERT_TRUE(box);
    btCollisionObject object;
    object.setCollisionShape(shape.get());
    object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&object);
    for (int i = 0; i < 200; ++i) {
      btQuaternion q(any(random), any(random), any(random), any(random));
      if (i % 7 == 0) q = btQuaternion(0, any(random), 0, -0.f);
      if (i % 11 == 0) q = btQuaternion::getIdentity();
      const btTransform pose(q.normalized(), btVector3(far(random), i % 3 ? far(random) : -0.f, far(random)));
      object.setWorldTransform(pose);
      world.updateSingleAabb(&object);
      btVector3 min, max;
      box->at(pose, min, max);
      EXPECT_EQ(bits(min), bits(object.getBroadphaseHandle()->m_aabbMin)) << shape->getName() << " " << i;
      EXPECT_EQ(bits(max), bits(object.getBroadphaseHandle()->m_aabbMax)) << shape->getName() << " " << i;
    }
    world.removeCollisionObject(&object);
  }
  btBoxShape cube(btVector3(1, 1, 1));
  EXPECT_FALSE(BulletBox::of(cube));  // a box keeps Bullet's own path
}

// The rotation the trigger tests keep of a turned collider is the one Bullet reads off its basis,
// bit for bit, in each of the four cases (trace above zero, or one of the diagonal terms the
// largest), on ties between terms, signed zeros, and bases that are not finite.
TEST(BulletBox, RotationOfABasisIsBulletsOwnBitForBit) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<btMatrix3x3> bases = {
      btMatrix3x3::getIdentity(),
      btMatrix3x3(1, 0, 0, 0, -1, 0, 0, 0, -1),  // half turns: each diagonal term the largest
      btMatrix3x3(-1, 0, 0, 0, 1, 0, 0, 0, -1),
      btMatrix3x3(-1, 0, 0, 0, -1, 0, 0, 0, 1),
      btMatrix3x3(-1, -0.f, 0, 0, -1, -0.f, -0.f, 0, -1),  // ties all round
      btMatrix3x3(-0.f, 0, 0, 0, -0.f, 0, 0, 0, -0.f),     // trace -0: not above zero
      btMatrix3x3(0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -1.5f),
      btMatrix3x3(nan, 0, 0, 0, 1, 0, 0, 0, 1),
      btMatrix3x3(1, 0, 0, 0, nan, 0, 0, 0, -1),
      btMatrix3x3(-1, nan, 0, 0, -1, 0, inf, 0, 1),
      btMatrix3x3(inf, 0, 0, 0, -inf, 0, 0, 0, 1),
      btMatrix3x3(-inf, 0, 0, 0, -inf, 0, 0, 0, -inf),
      btMatrix3x3(-3, 0, 0, 0, -5, 0, 0, 0, -4),  // below -1: the square root of a negative
  };
  std::mt19937 random(9);
  std::uniform_real_distribution<float> any(-1.f, 1.f);
  for (int n = 0; n < 400; ++n) {
    btQuaternion q(any(random), any(random), any(random), any(random));
    if (n % 4 == 0) q = btQuaternion(btVector3(0, 1, 0), any(random) * 3.2f);  // a walker's turn
    if (q.length2() < 1e-6f) continue;
    bases.emplace_back(q.normalized());
    if (n % 3 == 0)
      bases.emplace_back(any(random), any(random), any(random), any(random), any(random), any(random), any(random),
                         any(random), any(random));
  }
  const auto bits = [](const btQuaternion& q) {
    return std::array{bitCast<std::uint32_t>(q.x()), bitCast<std::uint32_t>(q.y()), bitCast<std::uint32_t>(q.z()),
                      bitCast<std::uint32_t>(q.w())};
  };
  for (const btMatrix3x3& m : bases) {
    btQuaternion bullet;
    m.getRotation(bullet);
    EXPECT_EQ(bits(rotationOf(m)), bits(bullet)) << m[0].x() << " " << m[1].y() << " " << m[2].z();
  }
}

}  // namespace
}  // namespace kl
