/*
 * Adds sprite and fill settings to a graphic and works out which part of its box a straight fill
 * covers.
 */
#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Rect.h"

#include <algorithm>

namespace kl {

void Image::fields(Fields& f) {
  Graphic::fields(f);
  f("sprite", sprite);
  f("imageType", imageType);
  f("fillMethod", fillMethod);
  f("fillOrigin", fillOrigin);
  f("fillAmount", fillAmount);
  f("fillClockwise", fillClockwise);
  f("preserveAspect", preserveAspect);
}

void Image::methods(Methods& m) {
  Graphic::methods(m);
  m("SetFillAmount", &Image::setFillAmount);
  m("SetNativeSize", &Image::setNativeSize);
}

void Image::setFillAmount(float amount) { fillAmount = std::clamp(amount, 0.f, 1.f); }

void Image::setNativeSize() {
  const Sprite* s = sprite.get();
  Rect* r = gameObject().getComponent<Rect>();
  // Without a sprite or a Rect the size stays as it is.
  if (!s || !r) return;
  r->setAnchorMax(r->anchorMin());
  r->setSizeDelta(Vec2(static_cast<float>(s->width()), static_cast<float>(s->height())));
}

Box Image::filledFraction() const {
  // A radial fill gets the whole box, since a rectangle cannot describe a sector.
  if (imageType != ImageType::Filled || fillMethod == FillMethod::Radial360) return {Vec2(0.f), Vec2(1.f)};
  // Clamped again because the field can be written without setFillAmount().
  const float a = std::clamp(fillAmount, 0.f, 1.f);
  const bool fromFar = fillOrigin == 1;
  // An amount of 0.25 from the far side starts at 0.75 and spans 0.25.
  if (fillMethod == FillMethod::Horizontal) return {Vec2(fromFar ? 1.f - a : 0.f, 0.f), Vec2(a, 1.f)};
  return {Vec2(0.f, fromFar ? 1.f - a : 0.f), Vec2(1.f, a)};
}

}  // namespace kl
