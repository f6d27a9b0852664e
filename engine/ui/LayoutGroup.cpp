/*
 * Shrinks a layout group's area by its padding and exposes the shared settings to reflection.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Reflection.h"

#include <algorithm>

namespace kl {

void Padding::fields(Fields& f) {
  f("left", left);
  f("right", right);
  f("top", top);
  f("bottom", bottom);
}

void LayoutGroup::fields(Fields& f) {
  f("padding", padding);
  f("childAlignment", childAlignment);
}

Box LayoutGroup::inner(Box area) const {
  Box b{area.min + Vec2(padding.left, padding.bottom),
        area.size - Vec2(padding.left + padding.right, padding.top + padding.bottom)};
  // Padding wider than the area gives an empty box: width 30 with 20 left and 20 right is -10,
  // raised to 0.
  b.size = glm::max(b.size, Vec2(0.f));
  return b;
}

}  // namespace kl
