/*
 * Keeps the build menu beside the selected spot. After each frame's updates it projects the spot
 * to the screen, converts the pixels to canvas units, picks a side and clamps the panel to the
 * free area. If a needed object is missing, the panel stays where it was.
 */
#include "game/controls/BuildMenuPlacement.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Rect.h"
#include "game/controls/buttonCont.h"

#include <algorithm>

void BuildMenuPlacement::fields(kl::Fields& f) {
  f("panel", panel);
  f("gap", gap);
  f("margin", margin);
  f("topReserved", topReserved);
}

void BuildMenuPlacement::started() { btnCont = scene().findFirst<buttonCont>(); }

void BuildMenuPlacement::lateUpdate() { place(); }

void BuildMenuPlacement::place() {
  kl::Rect* r = panel.get();
  buttonCont* hud = btnCont.get();
  kl::GameObject* spot = hud ? hud->tr.get() : nullptr;
  const kl::Camera* cam = kl::Camera::main(scene());
  const kl::Canvas* canvas = kl::Canvas::rootOf(gameObject());
  if (!r || !spot || !cam || !canvas) return;
  const kl::Screen& screen = engine().screen();
  const kl::Vec2 pixels(static_cast<float>(screen.width), static_cast<float>(screen.height));
  const float scale = canvas->scaleFor(pixels);
  if (scale <= 0.f) return;
  const kl::Vec3 at = cam->worldToScreenPoint(spot->transform().position());
  // A spot at or behind the camera plane has no usable screen position.
  if (at.z <= 0.f) return;
  // Canvas units from the canvas centre, where the panel is anchored.
  const kl::Vec2 size = pixels / scale;
  // At scale 2, a 1920-pixel width is 960 units, so pixel 1440 becomes 720 - 480 = 240 right of
  // the centre.
  const kl::Vec2 p = kl::Vec2(at.x, at.y) / scale - size * 0.5f;
  const kl::Vec2 half = r->sizeDelta() * 0.5f;
  // This is the panel's centre: a spot at -200 with gap 56 and half width 150 gives 6, leaving the
  // near edge at -144.
  float x = p.x <= 0.f ? p.x + gap + half.x : p.x - gap - half.x;
  const float xMin = -size.x * 0.5f + margin + half.x, xMax = size.x * 0.5f - margin - half.x;
  const float yMin = -size.y * 0.5f + margin + half.y, yMax = size.y * 0.5f - topReserved - half.y;
  // A panel too wide for the free space makes the limits cross, which std::clamp does not allow,
  // so it is centred instead.
  x = xMin <= xMax ? std::clamp(x, xMin, xMax) : 0.f;
  const float y = yMin <= yMax ? std::clamp(p.y, yMin, yMax) : 0.f;
  // x and y describe the centre but the anchored position places the pivot: a pivot x of 0 on a
  // 300-wide panel shifts it by -150.
  const kl::Vec2 pivotShift = (r->pivot() - kl::Vec2(0.5f)) * r->sizeDelta();
  r->setAnchoredPosition(kl::Vec2(x, y) + pivotShift);
}
