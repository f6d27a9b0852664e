#include "engine/ui/LinearLayoutGroup.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Rect.h"

namespace kl {

void LinearLayoutGroup::fields(Fields& f) {
  LayoutGroup::fields(f);
  f("spacing", spacing);
  f("childControlWidth", childControlWidth);
  f("childControlHeight", childControlHeight);
  f("reverseArrangement", reverseArrangement);
}

std::vector<Box> LinearLayoutGroup::arrange(const std::vector<const Rect*>& children, Box area) const {
  std::vector<Box> out(children.size());
  if (children.empty()) return out;
  const Box in = inner(area);
  // Work in (main, cross) coordinates: main runs along the row or column.
  const int mainAxis = vertical_ ? 1 : 0, crossAxis = 1 - mainAxis;
  const bool controlMain = vertical_ ? childControlHeight : childControlWidth;
  const bool controlCross = vertical_ ? childControlWidth : childControlHeight;
  const float n = static_cast<float>(children.size());
  const float share = std::max(0.f, (in.size[mainAxis] - spacing * (n - 1.f)) / n);

  float total = 0.f;
  for (std::size_t i = 0; i < children.size(); ++i) {
    Vec2 s = glm::max(children[i]->sizeDelta(), Vec2(0.f));
    if (controlMain) s[mainAxis] = share;
    if (controlCross) s[crossAxis] = in.size[crossAxis];
    out[i].size = s;
    total += s[mainAxis];
  }
  total += spacing * (n - 1.f);

  // Alignment as a share of the free space before the run, in increasing coordinates.
  const float alignMain = vertical_ ? alignmentY(childAlignment) : alignmentX(childAlignment);
  const float alignCross = vertical_ ? alignmentX(childAlignment) : alignmentY(childAlignment);
  // Rows run left to right (increasing x), columns top to bottom (decreasing y).
  const bool increasing = vertical_ == reverseArrangement;
  float cursor = in.min[mainAxis] + (in.size[mainAxis] - total) * alignMain;
  if (!increasing) cursor += total;
  for (Box& b : out) {
    const float len = b.size[mainAxis];
    if (increasing) {
      b.min[mainAxis] = cursor;
      cursor += len + spacing;
    } else {
      cursor -= len;
      b.min[mainAxis] = cursor;
      cursor -= spacing;
    }
    b.min[crossAxis] = in.min[crossAxis] + (in.size[crossAxis] - b.size[crossAxis]) * alignCross;
  }
  return out;
}

}  // namespace kl
