/*
 * Flattens a laid-out frame and the scene's running world labels into items_, whose order is the
 * paint order, so whatever is pushed later covers what came before. build() resets both lists,
 * then sends each wanted canvas node through element() and each open dropdown through openList(),
 * after the labels. Both rely on placed() for geometry and on outline() for text borders. Only the
 * World part fills quads_, where quad() stores plain rectangles and leaves a Quads item in items_
 * to hold their place among the other items.
 */
#include "engine/ui/UiDrawList.h"

#include "engine/core/Scene.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/WorldLabel.h"

#include <algorithm>

namespace kl {
namespace {

Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Corners go through the matrix as points (w = 1), so translation applies. The kind stays Image
// unless the caller changes it.
UiDrawItem placed(const Mat4& m, Box box, bool world, int sortOrder) {
  UiDrawItem it;
  it.worldSpace = world;
  it.sortOrder = sortOrder;
  it.toSpace = m;
  it.box = box;
  auto at = [&](Vec2 p) { return Vec3(m * Vec4(p, 0.f, 1.f)); };
  it.corners = {at(box.min), at(Vec2(box.min.x, box.max().y)), at(box.max()), at(Vec2(box.max().x, box.min.y))};
  return it;
}

}  // namespace

void UiDrawList::build(const UiFrame& frame, const Scene& scene, Part part) {
  items_.clear();
  quads_.clear();
  // Set before any element() call, which reads it; with Part::All plain rectangles stay ordinary
  // items and quads_ stays empty.
  instanced_ = part == Part::World;
  const bool world = part != Part::Screen, screen = part != Part::World;
  const auto wanted = [&](const UiCanvasEntry& c) { return c.worldSpace ? world : screen; };
  for (const WorldLabel* w : WorldLabel::running()) {
    if (!world || &w->scene() != &scene || w->faceColor.a <= 0.f || w->text.empty()) continue;
    // The empty box puts all four corners at the label's own origin, so the text is positioned
    // from there.
    UiDrawItem it = placed(w->transform().localToWorld(), Box{}, true, 0);
    it.kind = UiDrawItem::Kind::Text;
    it.color = w->faceColor;
    it.font = w->usedFont();
    it.text = w->layout();
    it.alignment = w->alignment;
    it.source = w;
    // The outline copies read it.text and must lie beneath the face, so this comes before the item
    // is moved into the list.
    if (w->outlineColor.a > 0.f)
      outline(it, w->transform().localToWorld(), Box{}, true, 0, w->outlineColor, w->outlineWidth);
    items_.push_back(std::move(it));
  }
  for (const UiCanvasEntry& c : frame.canvases)
    if (wanted(c))
      for (std::size_t n = c.begin; n < c.end; ++n) element(frame.nodes[n], c);
  for (const UiOpenList& l : frame.openLists)
    if (const UiCanvasEntry& c = frame.canvases[static_cast<std::size_t>(l.canvas)]; wanted(c)) openList(l, c);
}

// The origin is transformed as a point, the edges as directions (w = 0), so translation does not
// leak into them. With a scale of 0.01 and a position of (3, 2, 0), a box at (-50, -5) sized 100
// by 10 gives origin (2.5, 1.95, 0), right (1, 0, 0) and up (0, 0.1, 0); a fill of 0.25 then ends
// at x = 2.75.
void UiDrawList::quad(const Mat4& m, Box box, Color color, float fill) {
  UiQuad q;
  q.origin = Vec3(m * Vec4(box.min, 0.f, 1.f));
  q.fill = fill;
  q.right = Vec3(m * Vec4(box.size.x, 0.f, 0.f, 0.f));
  q.up = Vec3(m * Vec4(0.f, box.size.y, 0.f, 0.f));
  q.color = {color.r, color.g, color.b, color.a};
  // Consecutive rectangles join the run before them: between other items they keep their place.
  if (items_.empty() || items_.back().kind != UiDrawItem::Kind::Quads || items_.back().quadEnd != quads_.size()) {
    UiDrawItem run;
    run.kind = UiDrawItem::Kind::Quads;
    run.worldSpace = true;
    // Ranges are half open: two rectangles, a text and a third rectangle give the runs [0, 2) and
    // [2, 3) with the text between them.
    run.quadBegin = run.quadEnd = quads_.size();
    items_.push_back(std::move(run));
  }
  quads_.push_back(q);
  items_.back().quadEnd = quads_.size();
}

// Shifting box.min moves the glyphs, since baselines are relative to it. Diagonals use 0.7 so
// their reach, about 0.99 of the width, matches the straight directions. `text` must not be an
// element of items_, because push_back may reallocate the list.
void UiDrawList::outline(const UiDrawItem& text, const Mat4& m, Box box, bool worldSpace, int sortOrder, Color color,
                         float width) {
  static constexpr float kDirections[8][2] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                              {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
  for (const auto& d : kDirections) {
    UiDrawItem copy = placed(m, Box{box.min + Vec2(d[0], d[1]) * width, box.size}, worldSpace, sortOrder);
    copy.kind = UiDrawItem::Kind::Text;
    copy.color = color;
    copy.font = text.font;
    copy.text = text.text;
    copy.alignment = text.alignment;
    copy.source = text.source;
    items_.push_back(std::move(copy));
  }
}

void UiDrawList::element(const UiNode& node, const UiCanvasEntry& c) {
  const GameObject* o = node.object.get();
  const Rect* r = node.rect.get();
  // A group alpha of 0 hides the image and the label alike, so neither is looked at.
  if (!o || !r || node.group.alpha <= 0.f) return;
  const Mat4& m = o->transform().localToWorld();
  const Color groupAlpha{1.f, 1.f, 1.f, node.group.alpha};
  const UiParts& parts = node.parts;
  if (const Image* img = parts.image; img && img->isActiveAndEnabled()) {
    // A plain rectangle, or one filled from the left, of a world-space canvas: one instance.
    const bool plain = !img->sprite.get() && (img->imageType == ImageType::Simple ||
                                              (img->fillMethod == FillMethod::Horizontal && img->fillOrigin == 0));
    if (instanced_ && c.worldSpace && plain) {
      const Color color = img->color * img->tint() * groupAlpha;
      // A Simple image ignores fillAmount; a filled one is clamped here because the share directly
      // scales the right edge.
      const float fill = img->imageType == ImageType::Simple ? 1.f : std::clamp(img->fillAmount, 0.f, 1.f);
      if (color.a > 0.f && fill > 0.f) quad(m, r->localBox(), color, fill);
    } else {
      UiDrawItem it = placed(m, r->localBox(), c.worldSpace, c.sortOrder);
      it.color = img->color * img->tint() * groupAlpha;
      if (it.color.a > 0.f) {
        it.sprite = img->sprite.get();
        it.imageType = img->imageType;
        it.fillMethod = img->fillMethod;
        it.fillOrigin = img->fillOrigin;
        it.fillAmount = img->fillAmount;
        it.fillClockwise = img->fillClockwise;
        it.preserveAspect = img->preserveAspect;
        it.source = img;
        items_.push_back(std::move(it));
      }
    }
  }
  if (const Label* l = parts.label; l && l->isActiveAndEnabled() && !l->text.empty()) {
    UiDrawItem it = placed(m, r->localBox(), c.worldSpace, c.sortOrder);
    it.kind = UiDrawItem::Kind::Text;
    it.color = l->color * l->tint() * groupAlpha;
    // Leaving here also drops the outline, and skips nothing else because the label is the last
    // part handled.
    if (it.color.a <= 0.f) return;
    it.font = l->usedFont();
    it.text = l->layout();
    it.alignment = l->alignment;
    it.source = l;
    if (l->outlineColor.a > 0.f)
      outline(it, m, r->localBox(), c.worldSpace, c.sortOrder, l->outlineColor * groupAlpha, l->outlineWidth);
    items_.push_back(std::move(it));
  }
}

void UiDrawList::openList(const UiOpenList& l, const UiCanvasEntry& c) {
  const Dropdown* d = l.dropdown.get();
  if (!d || !d->isShown()) return;
  const Mat4& m = d->transform().localToWorld();
  const Label* caption = d->captionText.get();
  TextSettings text;
  // An item font size of 0 or less falls back to the caption's size, or to 24 without a caption.
  text.fontSize = static_cast<float>(d->itemFontSize > 0 ? d->itemFontSize : caption ? caption->fontSize : 24);
  text.alignment = Alignment::MiddleLeft;
  text.wrap = false;
  const Font* font = caption ? caption->usedFont() : Font::fallback();
  constexpr float kTextInset = 10.f;  // canvas units between an item's left edge and its text
  for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
    const Box box = d->itemBox(i);
    UiDrawItem bg = placed(m, box, c.worldSpace, c.sortOrder);
    // A value outside the option range, such as -1, highlights no row.
    bg.color = i == d->value ? d->selectedItemColor : d->itemColor;
    bg.source = d;
    items_.push_back(std::move(bg));
    // The inset applies on both sides: a 160 wide row leaves 140 for text, and one narrower than
    // 20 is held at 0 rather than going negative.
    const Box inset{box.min + Vec2(kTextInset, 0.f), glm::max(box.size - Vec2(2.f * kTextInset, 0.f), Vec2(0.f))};
    UiDrawItem label = placed(m, inset, c.worldSpace, c.sortOrder);
    label.kind = UiDrawItem::Kind::Text;
    label.color = d->itemTextColor;
    label.font = font;
    label.text = layoutText(font, d->options[static_cast<std::size_t>(i)], text, inset.size);
    label.alignment = text.alignment;
    label.source = d;
    items_.push_back(std::move(label));
  }
}

}  // namespace kl
