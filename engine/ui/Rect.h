#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiGeometry.h"

#include <array>
#include <optional>

namespace kl {

/// Where an interface element sits inside its parent's rectangle: anchors (fractions of the
/// parent's rectangle), a pivot (fraction of its own), the pivot's offset from the anchors and
/// the size beyond the anchors. The layout pass (UiLayout) turns these into the element's size
/// and writes the pivot's place into the object's local position, so the transform's world
/// matrix maps the element's local units to screen pixels (screen-space canvas) or to the world
/// (world-space canvas). Local scale and rotation stay the object's own and apply as usual.
/// Move interface objects through anchoredPosition, not the transform's position.
class Rect : public UiElement {
 public:
  Role uiRole() const override { return RectRole; }
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.f};
  Vec2 sizeDelta{100.f};
  /// Leaves this element out of its parent's layout group.
  bool ignoreLayout = false;

  void fields(Fields& f) override;

  /// Lower-left / upper-right corner relative to the lower-left / upper-right anchor.
  Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1.f) - pivot); }
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);
  /// Fills the parent: anchors 0..1, no offsets.
  void stretch();

  // Results of the last layout pass.
  /// Size in local units (never negative).
  Vec2 size() const { return size_; }
  /// The rectangle in its own local space (the pivot is the origin).
  Box localBox() const { return {-pivotUsed_ * size_, size_}; }
  /// Corners lower-left, upper-left, upper-right, lower-right in canvas space: screen pixels
  /// on a screen-space canvas, world coordinates on a world-space one.
  std::array<Vec3, 4> corners() const;
  /// The bounding box of the corners in x/y (a screen rectangle on screen-space canvases).
  Box screenBox() const;
  Vec3 center() const;
  /// Where `ray` meets this element's plane, in local units (inside or not), and the distance
  /// along the ray; nothing when the ray runs parallel to the plane or points away.
  std::optional<Vec2> rayToLocal(const Ray& ray, float* distance = nullptr) const;

  /// Layout results (UiLayout only).
  void setLayout(Vec2 size, Vec2 pivotUsed) {
    size_ = glm::max(size, Vec2(0.f));
    pivotUsed_ = pivotUsed;
  }

 private:
  Vec2 size_{0.f};
  Vec2 pivotUsed_{0.5f};
};

}  // namespace kl
