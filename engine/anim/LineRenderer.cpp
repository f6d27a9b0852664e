/*
 * Keeps a polyline's points and hands them out in world space, passing local points through the
 * object's transform at each call.
 */
#include "engine/anim/LineRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace kl {

void LineRenderer::fields(Fields& f) {
  f("positions", positions);
  f("width", width);
  f("color", color);
  f("useWorldSpace", useWorldSpace);
  f("glowWidth", glowWidth);
  f("glowColor", glowColor);
}

void LineRenderer::setPositionCount(int count) {
  // Clamping comes before the cast, because -1 as std::size_t would ask for an enormous list.
  positions.resize(static_cast<std::size_t>(std::max(0, count)), Vec3(0.f));
}

void LineRenderer::setPosition(int index, Vec3 p) {
  if (index >= 0 && index < positionCount()) {
    positions[static_cast<std::size_t>(index)] = p;
  } else if (!reported_) {
    // One flag serves all indices, so a caller that is out of range every frame logs a single
    // message, and later bad indices stay silent.
    reported_ = true;
    diagnostic("line renderer on " + gameObject().path() + ": point " + std::to_string(index) + " is outside its " +
               std::to_string(positionCount()) + " points; ignored");
  }
}

Vec3 LineRenderer::position(int index) const {
  return index >= 0 && index < positionCount() ? positions[static_cast<std::size_t>(index)] : Vec3(0.f);
}

std::vector<Vec3> LineRenderer::worldPositions() const {
  if (useWorldSpace) return positions;
  std::vector<Vec3> out;
  out.reserve(positions.size());
  for (const Vec3& p : positions) out.push_back(transform().transformPoint(p));
  return out;
}

}  // namespace kl
