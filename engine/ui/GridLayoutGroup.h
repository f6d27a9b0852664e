#pragma once

#include "engine/ui/LayoutGroup.h"

#include <span>
#include <string_view>

namespace kl {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
inline constexpr std::string_view kGridCornerNames[] = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
constexpr std::span<const std::string_view> enumNames(GridCorner) { return kGridCornerNames; }

enum class GridAxis { Horizontal, Vertical };
inline constexpr std::string_view kGridAxisNames[] = {"Horizontal", "Vertical"};
constexpr std::span<const std::string_view> enumNames(GridAxis) { return kGridAxisNames; }

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
inline constexpr std::string_view kGridConstraintNames[] = {"Flexible", "FixedColumnCount", "FixedRowCount"};
constexpr std::span<const std::string_view> enumNames(GridConstraint) { return kGridConstraintNames; }

/// Places children in cells of cellSize, `spacing` apart, filling rows (startAxis Horizontal)
/// or columns (Vertical) from startCorner. With Flexible as many cells fit across the space as
/// its width (or height) allows; otherwise constraintCount columns or rows. The block of cells
/// is placed by childAlignment.
class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cellSize{100.f};
  Vec2 spacing{0.f};
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  void fields(Fields& f) override;
  std::vector<Box> arrange(const std::vector<const Rect*>& children, Box area) const override;
};

}  // namespace kl
