#pragma once

#include "engine/ui/LayoutGroup.h"

namespace kl {

/// Places children in a row (HorizontalLayoutGroup, left to right) or a column
/// (VerticalLayoutGroup, top to bottom), `spacing` apart. Each child keeps its own sizeDelta
/// unless the group controls that axis: along the row or column a controlled child gets an
/// equal share of the space, across it the full space. The whole run and each child across it
/// are placed by childAlignment. reverseArrangement runs right to left or bottom to top.
class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.f;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool reverseArrangement = false;

  explicit LinearLayoutGroup(bool vertical) : vertical_(vertical) {}
  void fields(Fields& f) override;
  std::vector<Box> arrange(const std::vector<const Rect*>& children, Box area) const override;
  bool vertical() const { return vertical_; }

 private:
  bool vertical_;
};

/// A row of children, left to right.
class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

/// A column of children, top to bottom.
class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

}  // namespace kl
