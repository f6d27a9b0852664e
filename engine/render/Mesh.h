#pragma once

#include "engine/core/Math.h"

#include <span>
#include <string_view>
#include <vector>

namespace kl {

/// The built-in shapes, generated in code (Unity-sized: a unit box, a sphere of diameter 1,
/// a cylinder and a capsule 2 tall and 1 wide, a cone 1 tall and 1 wide, a 10x10 ground plane
/// facing up, a unit quad facing -Z, toward a camera that looks along +Z).
enum class MeshShape { Box, Sphere, Cylinder, Cone, Capsule, Plane, Quad };

inline constexpr std::string_view kMeshShapeNames[] = {"box", "sphere", "cylinder", "cone", "capsule", "plane", "quad"};
inline constexpr int kMeshShapeCount = 7;
constexpr std::span<const std::string_view> enumNames(MeshShape) { return kMeshShapeNames; }

struct MeshVertex {
  Vec3 position{0.f};
  Vec3 normal{0.f};
  Vec2 uv{0.f};
};

/// A triangle list with one normal per face (flat shading: no vertex is shared between
/// faces). Triangles are wound so that cross(b - a, c - a) points out of the shape.
struct Mesh {
  std::vector<MeshVertex> vertices;
  Vec3 boundsMin{0.f}, boundsMax{0.f};

  std::size_t triangleCount() const { return vertices.size() / 3; }
};

/// Generates a built-in shape.
Mesh makeMesh(MeshShape shape);
/// The built-in shape, generated once per run; the reference stays valid for the whole run.
const Mesh& builtinMesh(MeshShape shape);

}  // namespace kl
