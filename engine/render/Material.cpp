/*
 * Lists a material's colour, glow and transparency by name for reflection.
 */
#include "engine/render/Material.h"

#include "engine/core/Reflection.h"

namespace kl {

void Material::fields(Fields& f) {
  f("color", color);
  f("emission", emission);
  f("transparent", transparent);
}

}  // namespace kl
