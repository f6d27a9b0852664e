#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace kl {

/// A polyline of two or more points with one width and colour, as data for the renderer (the
/// turret's laser beam). Points are world positions with useWorldSpace, else local to the
/// object. The renderer draws it while the component is running (enabled, object active).
class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions{Vec3(0.f), Vec3(0.f, 0.f, 1.f)};
  float width = 0.1f;
  Color color;
  bool useWorldSpace = true;
  /// A soft halo drawn under the line (a glowing beam): glowWidth wide in glowColor, usually
  /// translucent; 0 draws none.
  float glowWidth = 0.f;
  Color glowColor{1.f, 1.f, 1.f, 0.3f};

  void fields(Fields& f) override;

  int positionCount() const { return static_cast<int>(positions.size()); }
  /// Resizes the point list (new points at the origin); negative counts as 0.
  void setPositionCount(int count);
  /// Sets point `index`; an index outside the list is reported once and ignored.
  void setPosition(int index, Vec3 position);
  /// Point `index` as stored (world or local), the origin for an index outside the list.
  Vec3 position(int index) const;
  /// Every point in world space, which is what the renderer draws.
  std::vector<Vec3> worldPositions() const;

 private:
  bool reported_ = false;
};

}  // namespace kl
