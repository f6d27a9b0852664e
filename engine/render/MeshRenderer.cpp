/*
 * Keeps enabled renderers in a RunningSet and combines material, own colour and flash into the
 * look each is drawn with.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"

#include <algorithm>

namespace kl {

void MeshRenderer::fields(Fields& f) {
  Component::fields(f);
  f("mesh", mesh);
  f("material", material);
  f("color", color);
  f("castShadows", castShadows);
  f("receiveShadows", receiveShadows);
}

void MeshRenderer::enabled() { RunningSet<MeshRenderer>::add(this, slot_); }
void MeshRenderer::disabled() { RunningSet<MeshRenderer>::remove(slot_); }

Color MeshRenderer::finalColor() const {
  const Material* m = material.get();
  const Color base = m ? m->color : Color{};
  const Color c{base.r * color.r, base.g * color.g, base.b * color.b, base.a * color.a};
  if (flash <= 0.f) return c;
  const float k = std::min(flash, 1.f);
  // Moves each channel toward 1 by k: 0.2 at k = 0.5 becomes 0.6. Alpha stays, so a flash does not
  // change the opacity.
  return {c.r + (1.f - c.r) * k, c.g + (1.f - c.g) * k, c.b + (1.f - c.b) * k, c.a};
}

Color MeshRenderer::finalEmission() const {
  const Material* m = material.get();
  const Color e = m ? m->emission : Color{0, 0, 0, 1};
  if (flash <= 0.f) return e;
  const float k = std::min(flash, 1.f);
  return {e.r + k, e.g + k, e.b + k, e.a};
}

bool MeshRenderer::transparent() const {
  const Material* m = material.get();
  // The material alone decides: an alpha below 1 in color does not count.
  return m && m->transparent;
}

}  // namespace kl
