#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

#include <vector>

/// The road a level's enemies walk, drawn from the way-points themselves: one flat strip per
/// leg between two way-points, as wide as `width`, each leg lengthened by the width so that
/// corners close. The road therefore always follows the path, and the content check measures
/// build spots against the same legs.
class PathRoad : public kl::Component {
 public:
  /// The object whose children are the way-points (the spawner's WayPointMap object).
  kl::Ref<kl::GameObject> wayPoints;
  float width = 2.4f;
  kl::Ref<kl::Material> material;

  void fields(kl::Fields& f) override;
  void created() override;

  /// The way-point positions under `map`, in order.
  static std::vector<kl::Vec3> pointsOf(const kl::GameObject& map);
  /// Horizontal distance from `p` to the nearest leg of the polyline `path`.
  static float distanceToPath(const std::vector<kl::Vec3>& path, kl::Vec3 p);
};
