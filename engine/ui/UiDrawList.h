#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiFrame.h"

#include <array>
#include <vector>

namespace kl {

class Component;
class Font;
class Scene;
class Sprite;

/// One thing the renderer draws: a (possibly filled) image or a set text, on a rectangle given
/// in the element's local units (`box`) with the matrix from those units to the screen (pixels,
/// origin lower left; screen-space canvases) or to the world (world-space canvases and world
/// labels). Pointers are valid until the scene changes; read the list in the frame it was
/// built.
struct UiDrawItem {
  /// Quads: a run of UiDrawList::quads() from quadBegin to quadEnd, drawn as one instanced batch.
  enum class Kind { Image, Text, Quads };
  Kind kind = Kind::Image;
  bool worldSpace = false;
  int sortOrder = 0;
  Mat4 toSpace{1.f};
  Box box;
  std::array<Vec3, 4> corners{};  // box corners through toSpace: lower-left, upper-left, upper-right, lower-right
  /// Graphic colour x control tint x canvas-group alpha (world labels: the face colour).
  Color color;
  // Images.
  const Sprite* sprite = nullptr;  // nullptr: a plain colour
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1.f;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Texts: lines with baselines relative to box.min, the size after best fit.
  const Font* font = nullptr;
  TextLayout text;
  Alignment alignment = Alignment::UpperLeft;
  const Component* source = nullptr;
  std::size_t quadBegin = 0, quadEnd = 0;
};

/// A plain-colour rectangle of a world-space canvas (a health bar's back or fill), for drawing
/// thousands in one instanced batch: the world position of its box's lower-left corner, its two
/// edges, its colour, and the share of the first edge shown (a Horizontal fill from the left;
/// 1 for a Simple image). The renderer's unit quad (x, y in 0..1) lands on
/// origin + right * x * fill + up * y.
struct UiQuad {
  Vec3 origin{0.f};
  float fill = 1.f;
  Vec3 right{0.f};
  Vec3 up{0.f};
  Vec4 color{1.f};
};

/// Turns a laid-out frame into draw items in draw order: world labels and world-space canvases
/// first (the renderer draws them with the scene), then screen-space canvases from the lowest
/// sort order up, then open dropdown lists over everything. Invisible items (alpha 0) are left
/// out.
class UiDrawList {
 public:
  /// All: everything as items. World: the world labels and world-space canvases only, their
  /// plain-colour rectangles as quads (runs of them in Quads items, in draw order). Screen: the
  /// screen-space canvases and their open lists only.
  enum class Part { All, World, Screen };
  void build(const UiFrame& frame, const Scene& scene, Part part = Part::All);
  const std::vector<UiDrawItem>& items() const { return items_; }
  const std::vector<UiQuad>& quads() const { return quads_; }

 private:
  void element(const UiNode& node, const UiCanvasEntry& canvas);
  // Eight shifted copies of `text` in `color` under it (a label's outline).
  void outline(const UiDrawItem& text, const Mat4& m, Box box, bool worldSpace, int sortOrder, Color color,
               float width);
  void openList(const UiOpenList& list, const UiCanvasEntry& canvas);
  void quad(const Mat4& m, Box box, Color color, float fill);
  std::vector<UiDrawItem> items_;
  std::vector<UiQuad> quads_;
  bool instanced_ = false;  // world-space plain rectangles go to quads_
};

}  // namespace kl
