#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiElement.h"

#include <cstddef>
#include <vector>

namespace kl {

/// One laid-out element: an active object with a Rect below a canvas, with the canvas groups'
/// combined state at it.
struct UiNode {
  Ref<GameObject> object;
  Ref<Rect> rect;
  int canvas = 0;  // index into UiFrame::canvases
  CanvasGroup::State group;
  /// The object's interface parts as of the layout: a component added or removed since makes
  /// the layout run again before the frame is read (a removed one stays readable, not running,
  /// until the end of the frame).
  UiParts parts;
};

/// One outermost canvas and its run of nodes in UiFrame::nodes.
struct UiCanvasEntry {
  Ref<Canvas> canvas;
  bool worldSpace = false;
  int sortOrder = 0;
  float scale = 1.f;  // canvas units to pixels (screen space)
  std::size_t begin = 0, end = 0;
};

struct UiOpenList {
  Ref<Dropdown> dropdown;
  int canvas = 0;
};

/// The result of a layout pass: canvases in draw order (world-space ones first, then
/// screen-space ones by sort order, scene order among equals) and each canvas's elements in
/// draw order (parents before children, children in order), so the last node that catches a
/// point is the top-most one.
struct UiFrame {
  std::vector<UiCanvasEntry> canvases;
  std::vector<UiNode> nodes;
  std::vector<UiOpenList> openLists;
  void clear() {
    canvases.clear();
    nodes.clear();
    openLists.clear();
  }
};

}  // namespace kl
