/*
 * Computes one box per child in a grid. arrange() first settles the column and row counts, then
 * places the whole block in the padded area, then maps each child index to a cell, mirroring it
 * for the chosen start corner.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>

namespace kl {

void GridLayoutGroup::fields(Fields& f) {
  LayoutGroup::fields(f);
  f("cellSize", cellSize);
  f("spacing", spacing);
  f("startCorner", startCorner);
  f("startAxis", startAxis);
  f("constraint", constraint);
  f("constraintCount", constraintCount);
}

std::vector<Box> GridLayoutGroup::arrange(const std::vector<const Rect*>& children, Box area) const {
  std::vector<Box> out(children.size());
  if (children.empty()) return out;
  const Box in = inner(area);
  const int n = static_cast<int>(children.size());
  const Vec2 step = cellSize + spacing;
  auto fitting = [&](int axis) {
    if (step[axis] <= 0.f) return n;
    // Spacing is added once because the last cell needs no gap after it: width 320, cell 100 and
    // spacing 10 give 330 / 110 = 3. The small term keeps a result such as 2.99999 from losing a
    // cell.
    return std::max(1, static_cast<int>(std::floor((in.size[axis] + spacing[axis]) / step[axis] + 1e-4f)));
  };
  int cols = 1, rows = 1;
  const int count = std::max(1, constraintCount);
  if (constraint == GridConstraint::FixedColumnCount) {
    // Capped at the number of children, so two children in five columns are aligned as a block of
    // two.
    cols = std::min(count, n);
    // Division rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
    rows = (n + count - 1) / count;
  } else if (constraint == GridConstraint::FixedRowCount) {
    rows = std::min(count, n);
    cols = (n + count - 1) / count;
  } else if (startAxis == GridAxis::Horizontal) {
    cols = std::min(fitting(0), n);
    rows = (n + cols - 1) / cols;
  } else {
    rows = std::min(fitting(1), n);
    cols = (n + rows - 1) / rows;
  }

  const Vec2 block(static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x,
                   static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y);
  // The alignment takes a share of the leftover space, which is negative when the block is larger
  // than the area, so the block then overflows.
  const Vec2 origin = in.min + (in.size - block) * Vec2(alignmentX(childAlignment), alignmentY(childAlignment));
  const bool fromRight = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
  const bool fromBottom = startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
  for (int i = 0; i < n; ++i) {
    // With 3 columns and a horizontal start axis, child 4 gets column 1 and row 1.
    int col = startAxis == GridAxis::Horizontal ? i % cols : i / rows;
    int row = startAxis == GridAxis::Horizontal ? i / cols : i % rows;
    if (fromRight) col = cols - 1 - col;
    if (!fromBottom) row = rows - 1 - row;  // rows count upward from the block's bottom
    out[static_cast<std::size_t>(i)] = {origin + Vec2(static_cast<float>(col), static_cast<float>(row)) * step,
                                        cellSize};
  }
  return out;
}

}  // namespace kl
