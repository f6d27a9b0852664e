/*
 * Turns a text component's fields into a TextSettings and lays the text out on demand, keeping the
 * last result. Setters only write fields: layout() compares its inputs with those of the kept
 * result and calls layoutText again when one differs, so nothing has to be told of a change.
 */
#include "engine/ui/Label.h"

#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Rect.h"

namespace kl {

void Label::fields(Fields& f) {
  Graphic::fields(f);
  f("text", text);
  f("font", font);
  f("fontSize", fontSize);
  f("bestFit", bestFit);
  f("minSize", minSize);
  f("maxSize", maxSize);
  f("alignment", alignment);
  f("lineSpacing", lineSpacing);
  f("horizontalOverflow", horizontalOverflow);
  f("verticalOverflow", verticalOverflow);
  f("outlineColor", outlineColor);
  f("outlineWidth", outlineWidth);
}

void Label::methods(Methods& m) {
  Graphic::methods(m);
  m("SetText", &Label::setText);
  m("SetFontSize", &Label::setFontSize);
}

const Font* Label::usedFont() const {
  if (const Font* f = font.get()) return f;
  return Font::fallback();
}

TextSettings Label::settings() const {
  TextSettings s;
  s.fontSize = static_cast<float>(fontSize);
  s.bestFit = bestFit;
  s.minSize = minSize;
  s.maxSize = maxSize;
  s.alignment = alignment;
  s.lineSpacing = lineSpacing;
  s.wrap = horizontalOverflow == HorizontalOverflow::Wrap;
  s.truncate = verticalOverflow == VerticalOverflow::Truncate;
  return s;
}

namespace {
// Covers each field that settings() fills; a setting added there but not here would let layout()
// return a result made with the old value.
bool same(const TextSettings& a, const TextSettings& b) {
  return a.fontSize == b.fontSize && a.bestFit == b.bestFit && a.minSize == b.minSize && a.maxSize == b.maxSize &&
         a.alignment == b.alignment && a.lineSpacing == b.lineSpacing && a.wrap == b.wrap && a.truncate == b.truncate;
}
}  // namespace

const TextLayout& Label::layout() const {
  const Rect* r = gameObject().getComponent<Rect>();
  const Vec2 box = r ? r->size() : Vec2(0.f);
  const Font* f = usedFont();
  const TextSettings s = settings();
  // The font is compared by address. The outline fields are not part of the settings, so changing
  // them keeps the layout.
  if (!cache_.valid || cache_.text != text || cache_.font != f || cache_.box != box || !same(cache_.settings, s)) {
    cache_.result = layoutText(f, text, s, box);
    cache_.valid = true;
    cache_.text = text;
    cache_.font = f;
    cache_.settings = s;
    cache_.box = box;
  }
  // This refers into the cache, so the next recomputation overwrites what the caller sees.
  return cache_.result;
}

}  // namespace kl
