/*
 * Lists the light's settings by name and keeps the light in RunningSet<Light> between enabled()
 * and disabled(), through slot_.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflection.h"

namespace kl {

void Light::fields(Fields& f) {
  Component::fields(f);
  f("color", color);
  f("intensity", intensity);
  f("ambientColor", ambientColor);
  f("shadows", shadows);
  f("shadowStrength", shadowStrength);
}

void Light::enabled() { RunningSet<Light>::add(this, slot_); }
void Light::disabled() { RunningSet<Light>::remove(slot_); }

}  // namespace kl
