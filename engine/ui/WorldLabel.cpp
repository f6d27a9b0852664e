/*
 * Keeps a program-wide list of the labels now running, fed by enabled() and disabled(), and lays
 * out a label's text anew at each request.
 */
#include "engine/ui/WorldLabel.h"

#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"

namespace kl {

void WorldLabel::fields(Fields& f) {
  f("text", text);
  f("font", font);
  f("fontSize", fontSize);
  f("faceColor", faceColor);
  f("alignment", alignment);
  f("outlineColor", outlineColor);
  f("outlineWidth", outlineWidth);
}

void WorldLabel::methods(Methods& m) { m("SetText", &WorldLabel::setText); }

namespace {
std::vector<WorldLabel*>& runningLabels() {
  static std::vector<WorldLabel*> list;
  return list;
}
}  // namespace

void WorldLabel::enabled() { runningLabels().push_back(this); }
// Keeps the start order of the rest; code walking running() must not enable or disable labels
// meanwhile, as that invalidates its iterators.
void WorldLabel::disabled() { std::erase(runningLabels(), this); }
const std::vector<WorldLabel*>& WorldLabel::running() { return runningLabels(); }

const Font* WorldLabel::usedFont() const {
  if (const Font* f = font.get()) return f;
  return Font::fallback();
}

TextLayout WorldLabel::layout() const {
  TextSettings s;
  s.fontSize = fontSize;
  s.alignment = alignment;
  // The zero-width box below leaves no room to wrap in.
  s.wrap = false;
  // Laid out in a zero box, the alignment places the block around the origin.
  return layoutText(usedFont(), text, s, Vec2(0.f));
}

}  // namespace kl
