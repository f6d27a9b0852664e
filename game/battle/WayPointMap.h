#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

/// The path of a level: its way-points are the children of this object, in order, taken when
/// the object is created. Entry 0 is the spawn point; enemies walk from entry 1 to the last.
class WayPointMap : public kl::Component {
 public:
  std::vector<kl::Ref<kl::GameObject>> WayPoints;

  void created() override;
  const std::vector<kl::Ref<kl::GameObject>>& GetWayPointList() const { return WayPoints; }
  /// Way-point 0, or nullptr when the map has no children.
  kl::GameObject* GetSpawnPoint() const;
};
