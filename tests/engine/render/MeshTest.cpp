#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kl {
namespace {

struct ShapeCase {
  MeshShape shape;
  Vec3 boundsMin, boundsMax;
  bool closed;
  float volumeMin, volumeMax;  // faceted shapes hold a little less than the round ones
};

constexpr float pi = std::numbers::pi_v<float>;

const ShapeCase kShapes[] = {
    {MeshShape::Box, Vec3(-0.5f), Vec3(0.5f), true, 0.999f, 1.001f},
    {MeshShape::Sphere, Vec3(-0.5f), Vec3(0.5f), true, 0.85f * pi / 6.f, pi / 6.f},
    {MeshShape::Cylinder, {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true, 0.95f * pi * 0.5f, pi * 0.5f},
    {MeshShape::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, 0.95f * pi / 12.f, pi / 12.f},
    {MeshShape::Capsule,
     {-0.5f, -1.f, -0.5f},
     {0.5f, 1.f, 0.5f},
     true,
     0.85f * (pi / 6.f + pi / 4.f),
     pi / 6.f + pi / 4.f},
    {MeshShape::Plane, {-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}, false, 0, 0},
    {MeshShape::Quad, {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, false, 0, 0},
};

void expectNear(Vec3 a, Vec3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Every shape is a list of flat triangles: the three corners share the face normal, which is
// the unit normal of the winding, so lighting and culling agree.
TEST(MeshTest, TrianglesAreFlatAndWoundAlongTheirNormal) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(std::string(kMeshShapeNames[static_cast<int>(c.shape)]));
    const Mesh m = makeMesh(c.shape);
    ASSERT_GT(m.triangleCount(), 0u);
    ASSERT_EQ(m.vertices.size() % 3, 0u);
    for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
      const MeshVertex &a = m.vertices[i], &b = m.vertices[i + 1], &v = m.vertices[i + 2];
      const Vec3 winding = glm::normalize(glm::cross(b.position - a.position, v.position - a.position));
      expectNear(a.normal, winding, 1e-4f);
      EXPECT_EQ(a.normal, b.normal);
      EXPECT_EQ(a.normal, v.normal);
    }
    expectNear(m.boundsMin, c.boundsMin, 1e-5f);
    expectNear(m.boundsMax, c.boundsMax, 1e-5f);
  }
}

// For a closed surface, the area-weighted normals cancel (no face missing) and the volume
// from the divergence theorem is positive and near the round shape's (every face outward).
TEST(MeshTest, ClosedShapesAreWatertightAndFaceOutward) {
  for (const ShapeCase& c : kShapes) {
    if (!c.closed) continue;
    SCOPED_TRACE(std::string(kMeshShapeNames[static_cast<int>(c.shape)]));
    const Mesh m = makeMesh(c.shape);
    Vec3 areaSum(0.f);
    float volume = 0.f;
    for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
      const Vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position, v = m.vertices[i + 2].position;
      const Vec3 weighted = glm::cross(b - a, v - a) * 0.5f;
      areaSum += weighted;
      volume += glm::dot((a + b + v) / 3.f, weighted) / 3.f;
    }
    expectNear(areaSum, Vec3(0.f), 1e-4f);
    EXPECT_GE(volume, c.volumeMin);
    EXPECT_LE(volume, c.volumeMax);
  }
}

TEST(MeshTest, OpenShapesFaceTheirViewers) {
  for (const MeshVertex& v : makeMesh(MeshShape::Plane).vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
  // A quad faces a camera that looks along +Z at it.
  for (const MeshVertex& v : makeMesh(MeshShape::Quad).vertices) EXPECT_EQ(v.normal, Vec3(0, 0, -1));
}

TEST(MeshTest, BuiltinMeshesAreMadeOnceAndShared) {
  const Mesh& a = builtinMesh(MeshShape::Capsule);
  EXPECT_EQ(&a, &builtinMesh(MeshShape::Capsule));
  EXPECT_NE(&a, &builtinMesh(MeshShape::Sphere));
  EXPECT_EQ(a.vertices.size(), makeMesh(MeshShape::Capsule).vertices.size());
}

}  // namespace
}  // namespace kl
