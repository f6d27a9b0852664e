#pragma once

#include "engine/ui/Alignment.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiGeometry.h"

#include <vector>

namespace kl {

class Fields;
class Rect;

/// Space kept free inside a layout group's rectangle, in canvas units.
struct Padding {
  float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
  void fields(Fields& f);
};

/// Base of the components that place their object's children: the active children with a
/// Rect that does not ignore layout, in child order. The layout pass asks the group for one box
/// per such child (in the group's local space) and places the child there, its pivot where the
/// pivot falls in the box; the child's anchors and anchored position are then not used.
class LayoutGroup : public UiElement {
 public:
  Role uiRole() const override { return LayoutRole; }
  Padding padding;
  Alignment childAlignment = Alignment::UpperLeft;

  void fields(Fields& f) override;
  /// One box per child, in order, inside `area` (the group's own rectangle).
  virtual std::vector<Box> arrange(const std::vector<const Rect*>& children, Box area) const = 0;

 protected:
  /// `area` minus the padding.
  Box inner(Box area) const;
};

}  // namespace kl
