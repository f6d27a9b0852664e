#include "engine/render/Mesh.h"

#include <array>
#include <cmath>
#include <numbers>

namespace kl {

namespace {

// Segment counts: low enough to read as faceted (the game's low-poly look), high enough that
// a sphere still reads as round at phone size.
constexpr int kRoundSegments = 16;  // a multiple of 4: the outline reaches the full radius on X and Z
constexpr int kSphereRings = 8;
constexpr int kCapsuleRingsPerCap = 4;

class MeshBuilder {
 public:
  void triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua = {0, 0}, Vec2 ub = {1, 0}, Vec2 uc = {1, 1}) {
    const Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return;  // a pole of a lathe: no area
    const Vec3 normal = n / len;
    mesh_.vertices.push_back({a, normal, ua});
    mesh_.vertices.push_back({b, normal, ub});
    mesh_.vertices.push_back({c, normal, uc});
  }
  /// A flat square face centred at `centre` with outward normal cross(u, v); u and v are half
  /// edges.
  void quad(Vec3 centre, Vec3 u, Vec3 v) {
    const Vec3 a = centre - u - v, b = centre + u - v, c = centre + u + v, d = centre - u + v;
    triangle(a, b, c, {0, 0}, {1, 0}, {1, 1});
    triangle(a, c, d, {0, 0}, {1, 1}, {0, 1});
  }
  /// A surface of revolution around +Y. `profile` lists (radius, y) from top to bottom.
  void lathe(const std::vector<Vec2>& profile, int segments) {
    const float step = 2.f * std::numbers::pi_v<float> / float(segments);
    auto at = [](Vec2 p, float angle) { return Vec3(p.x * std::cos(angle), p.y, p.x * std::sin(angle)); };
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
      const float v0 = float(i) / float(profile.size() - 1), v1 = float(i + 1) / float(profile.size() - 1);
      for (int s = 0; s < segments; ++s) {
        const float t0 = float(s) * step, t1 = float(s + 1) * step;
        const float u0 = float(s) / float(segments), u1 = float(s + 1) / float(segments);
        const Vec3 a = at(profile[i], t0), b = at(profile[i], t1);
        const Vec3 c = at(profile[i + 1], t1), d = at(profile[i + 1], t0);
        // With the angle growing from +X toward +Z and the profile running downwards, this
        // order faces outward (for the caps too); triangles at a pole have no area and drop out.
        triangle(a, b, d, {u0, v0}, {u1, v0}, {u0, v1});
        triangle(b, c, d, {u1, v0}, {u1, v1}, {u0, v1});
      }
    }
  }
  Mesh finish() {
    if (!mesh_.vertices.empty()) {
      mesh_.boundsMin = mesh_.boundsMax = mesh_.vertices[0].position;
      for (const MeshVertex& v : mesh_.vertices) {
        mesh_.boundsMin = glm::min(mesh_.boundsMin, v.position);
        mesh_.boundsMax = glm::max(mesh_.boundsMax, v.position);
      }
    }
    return std::move(mesh_);
  }

 private:
  Mesh mesh_;
};

// (radius, y) of a circle arc from the top pole down to the bottom one, centred at `y`.
void arc(std::vector<Vec2>& profile, float radius, float centreY, float fromDegrees, float toDegrees, int steps) {
  for (int i = 0; i <= steps; ++i) {
    const float a = glm::radians(fromDegrees + (toDegrees - fromDegrees) * float(i) / float(steps));
    profile.push_back({radius * std::cos(a), centreY + radius * std::sin(a)});
  }
}

}  // namespace

Mesh makeMesh(MeshShape shape) {
  MeshBuilder b;
  switch (shape) {
    case MeshShape::Box: {
      const Vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
      b.quad(x, y, z);   // +X: cross(y, z) = +x
      b.quad(-x, z, y);  // -X
      b.quad(y, z, x);   // +Y
      b.quad(-y, x, z);  // -Y
      b.quad(z, x, y);   // +Z
      b.quad(-z, y, x);  // -Z
      break;
    }
    case MeshShape::Sphere: {
      std::vector<Vec2> profile;
      arc(profile, 0.5f, 0.f, 90.f, -90.f, kSphereRings);
      b.lathe(profile, kRoundSegments);
      break;
    }
    case MeshShape::Cylinder:
      b.lathe({{0.f, 1.f}, {0.5f, 1.f}, {0.5f, -1.f}, {0.f, -1.f}}, kRoundSegments);
      break;
    case MeshShape::Cone:
      b.lathe({{0.f, 0.5f}, {0.5f, -0.5f}, {0.f, -0.5f}}, kRoundSegments);
      break;
    case MeshShape::Capsule: {
      std::vector<Vec2> profile;
      arc(profile, 0.5f, 0.5f, 90.f, 0.f, kCapsuleRingsPerCap);
      arc(profile, 0.5f, -0.5f, 0.f, -90.f, kCapsuleRingsPerCap);
      b.lathe(profile, kRoundSegments);
      break;
    }
    case MeshShape::Plane:
      b.quad(Vec3(0.f), Vec3(0, 0, 5), Vec3(5, 0, 0));  // cross(z, x) = +y
      break;
    case MeshShape::Quad:
      b.quad(Vec3(0.f), Vec3(0, 0.5f, 0), Vec3(0.5f, 0, 0));  // cross(y, x) = -z
      break;
  }
  return b.finish();
}

const Mesh& builtinMesh(MeshShape shape) {
  static const std::array<Mesh, kMeshShapeCount> meshes = [] {
    std::array<Mesh, kMeshShapeCount> m;
    for (int i = 0; i < kMeshShapeCount; ++i) m[i] = makeMesh(static_cast<MeshShape>(i));
    return m;
  }();
  const int i = static_cast<int>(shape);
  return meshes[i >= 0 && i < kMeshShapeCount ? i : 0];
}

}  // namespace kl
