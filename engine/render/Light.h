#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RunningSet.h"

namespace kl {

/// The sun: a directional light shining along its object's forward axis, with the ambient
/// fill of the scene (sky colour from above, a darker share of it from below) and a shadow
/// map. The renderer uses the first running Light of the scene.
class Light : public Component {
 public:
  Color color = Color::bytes(255, 236, 210);
  float intensity = 1.1f;
  Color ambientColor = Color::bytes(150, 170, 205);
  bool shadows = true;
  /// How dark shadows are: 0 none, 1 only ambient light left.
  float shadowStrength = 0.75f;

  void fields(Fields& f) override;
  void enabled() override;
  void disabled() override;

  RunningSet<Light>::Slot& runningSlot() { return slot_; }

 private:
  RunningSet<Light>::Slot slot_;
};

}  // namespace kl
