#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"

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
  return {base.r * color.r, base.g * color.g, base.b * color.b, base.a * color.a};
}

Color MeshRenderer::finalEmission() const {
  const Material* m = material.get();
  return m ? m->emission : Color{0, 0, 0, 1};
}

bool MeshRenderer::transparent() const {
  const Material* m = material.get();
  return m && m->transparent;
}

}  // namespace kl
