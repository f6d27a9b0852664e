/*
 * Edits an element's layout inputs and maps its laid-out rectangle to and from canvas space. The
 * setters end in changed(), which reports to the layout; corners, centre and ray hits use the size
 * and pivot of the last layout pass, so they follow an edit only after the next one.
 */
#include "engine/ui/Rect.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiLayout.h"

#include <cmath>

namespace kl {

void Rect::fields(Fields& f) {
  f("anchorMin", anchorMin_);
  f("anchorMax", anchorMax_);
  f("pivot", pivot_);
  f("anchoredPosition", anchoredPosition_);
  f("sizeDelta", sizeDelta_);
  f("ignoreLayout", ignoreLayout_);
}

void Rect::setIgnoreLayout(bool v) {
  if (ignoreLayout_ == v) return;
  ignoreLayout_ = v;
  changed();
}

void Rect::changed() {
  if (transform().watched()) UiLayout::heard(gameObject());
}

void Rect::setOffsetMin(Vec2 v) {
  // Read before the size changes, since it is derived from it. With pivot 0.5, position 0 and size
  // 100, moving the lower offset from -50 to -30 gives size 80 and position 10, and the upper
  // offset stays 50.
  const Vec2 max = offsetMax();
  setSizeDelta(max - v);
  setAnchoredPosition(v + sizeDelta_ * pivot_);
}

void Rect::setOffsetMax(Vec2 v) {
  const Vec2 min = offsetMin();
  setSizeDelta(v - min);
  setAnchoredPosition(min + sizeDelta_ * pivot_);
}

void Rect::stretch() {
  setAnchors(Vec2(0.f), Vec2(1.f));
  setAnchoredPosition(Vec2(0.f));
  setSizeDelta(Vec2(0.f));
}

std::array<Vec3, 4> Rect::corners() const {
  const Box b = localBox();
  const Transform& t = transform();
  return {t.transformPoint(Vec3(b.min, 0.f)), t.transformPoint(Vec3(b.min.x, b.max().y, 0.f)),
          t.transformPoint(Vec3(b.max(), 0.f)), t.transformPoint(Vec3(b.max().x, b.min.y, 0.f))};
}

Box Rect::screenBox() const {
  const auto c = corners();
  Vec2 lo(c[0]), hi(c[0]);
  // Takes all four corners, since under rotation any of them can be the extreme one.
  for (const Vec3& p : c) {
    lo = glm::min(lo, Vec2(p));
    hi = glm::max(hi, Vec2(p));
  }
  return {lo, hi - lo};
}

Vec3 Rect::center() const { return transform().transformPoint(Vec3(localBox().center(), 0.f)); }

std::optional<Vec2> Rect::rayToLocal(const Ray& ray, float* distance) const {
  const Mat4 toLocal = glm::inverse(transform().localToWorld());
  const Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1.f));
  // With w = 0 the direction ignores translation. It is not normalised, so t means the same point
  // in local and world space.
  const Vec3 d = Vec3(toLocal * Vec4(ray.direction, 0.f));
  if (std::abs(d.z) < 1e-9f) return std::nullopt;
  const float t = -o.z / d.z;
  if (t < 0.f) return std::nullopt;
  const Vec3 p = o + d * t;
  if (distance) {
    // Measured in world space, because scale would distort a local length.
    const Vec3 world = transform().transformPoint(p);
    *distance = glm::length(world - ray.origin);
  }
  return Vec2(p);
}

}  // namespace kl
