/*
 * Turns way-points into a visible road and measures distances to it. When created, the component
 * reads the child positions and makes one stretched box per pair of neighbours, parented to its
 * own object. The distance function walks the same pairs and ignores height.
 */
#include "game/battle/PathRoad.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

void PathRoad::fields(kl::Fields& f) {
  f("wayPoints", wayPoints);
  f("width", width);
  f("material", material);
}

std::vector<kl::Vec3> PathRoad::pointsOf(const kl::GameObject& map) {
  std::vector<kl::Vec3> out;
  for (std::size_t i = 0; i < map.transform().childCount(); ++i) out.push_back(map.child(i)->transform().position());
  return out;
}

// An empty path yields infinity.
float PathRoad::distanceToPath(const std::vector<kl::Vec3>& path, kl::Vec3 p) {
  float best = std::numeric_limits<float>::infinity();
  const kl::Vec2 q(p.x, p.z);
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const kl::Vec2 a(path[i].x, path[i].z), b(path[i + 1].x, path[i + 1].z);
    const kl::Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Projects q onto the leg and clamps to its ends: on a leg from (0,0) to (10,0), the point
    // (12,3) gives t 1.2, cut to 1, so the distance is about 3.6. Coinciding way-points use t 0,
    // avoiding a division by zero.
    const float t = len2 > 0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.f, 1.f) : 0.f;
    best = std::min(best, glm::distance(q, a + t * ab));
  }
  if (path.size() == 1) best = glm::distance(q, kl::Vec2(path[0].x, path[0].z));
  return best;
}

void PathRoad::created() {
  const kl::GameObject* map = wayPoints.get();
  if (!map) return;
  const std::vector<kl::Vec3> points = pointsOf(*map);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const kl::Vec3 a = points[i], b = points[i + 1];
    const kl::Vec2 d(b.x - a.x, b.z - a.z);
    const float length = glm::length(d);
    kl::GameObject& leg = scene().createObject("Leg" + std::to_string(i), &gameObject());
    // Each leg a hair above the one before, so that legs crossing or meeting never flicker.
    leg.transform().setPosition(kl::Vec3((a.x + b.x) / 2, 0.02f + 0.002f * static_cast<float>(i), (a.z + b.z) / 2));
    // Taking x before z gives the yaw that turns the box's z axis along the leg: a leg towards +x
    // gives 90 degrees.
    leg.transform().setLocalRotation(glm::angleAxis(std::atan2(d.x, d.y), kl::Vec3(0, 1, 0)));
    // A 10-unit leg with width 2.4 becomes 12.4 long, reaching 1.2 past each way-point.
    leg.transform().setLocalScale(kl::Vec3(width, 0.04f, length + width));
    auto& r = leg.addComponent<kl::MeshRenderer>();
    r.mesh = kl::MeshShape::Box;
    r.material = material;
    r.castShadows = false;
  }
}
