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

  // The layout's inputs. Each setter tells the layout pass that this element's canvas needs
  // laying out again (only when the value differs), so unchanged canvases cost it nothing;
  // there is no other way to write them but reflection, whose live writers (the animator) call
  // fieldsWritten().
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  /// Leaves this element out of its parent's layout group.
  bool ignoreLayout() const { return ignoreLayout_; }
  void setAnchorMin(Vec2 v) { set(anchorMin_, v); }
  void setAnchorMax(Vec2 v) { set(anchorMax_, v); }
  void setAnchors(Vec2 min, Vec2 max) {
    set(anchorMin_, min);
    set(anchorMax_, max);
  }
  void setPivot(Vec2 v) { set(pivot_, v); }
  void setAnchoredPosition(Vec2 v) { set(anchoredPosition_, v); }
  void setSizeDelta(Vec2 v) { set(sizeDelta_, v); }
  void setIgnoreLayout(bool v);

  void fields(Fields& f) override;
  void fieldsWritten() override { changed(); }

  /// Lower-left / upper-right corner relative to the lower-left / upper-right anchor.
  Vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
  Vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1.f) - pivot_); }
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
  friend class UiLayout;  // asks for the inputs' memory ahead of a full check
  void set(Vec2& field, Vec2 v) {
    if (sameBits(field, v)) return;
    field = v;
    changed();
  }
  // Tells the layout, if it laid this element out; an element it has not laid out yet joins
  // its canvas through a change of the hierarchy, which the layout hears of anyway.
  void changed();

  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 anchoredPosition_{0.f};
  Vec2 sizeDelta_{100.f};
  bool ignoreLayout_ = false;
  Vec2 size_{0.f};
  Vec2 pivotUsed_{0.5f};
};

}  // namespace kl
