#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RunningSet.h"

namespace kl {

/// Draws a built-in mesh with the object's transform. The colour is the material's colour
/// times `color` (so a renderer without a material is simply `color`). Renderers that share a
/// mesh and a material kind are drawn together in one instanced draw, whatever their colours.
class MeshRenderer : public Component {
 public:
  MeshShape mesh = MeshShape::Box;
  Ref<Material> material;
  Color color;
  bool castShadows = true;
  bool receiveShadows = true;
  /// 0..1, set by code: blends the colour toward white and adds as much white glow (a hit
  /// flash). Per instance, so flashing never needs a material of its own.
  float flash = 0.f;

  void fields(Fields& f) override;
  void enabled() override;
  void disabled() override;

  /// The colour and glow this renderer is drawn with.
  Color finalColor() const;
  Color finalEmission() const;
  bool transparent() const;

  RunningSet<MeshRenderer>::Slot& runningSlot() { return slot_; }

 private:
  RunningSet<MeshRenderer>::Slot slot_;
};

}  // namespace kl
