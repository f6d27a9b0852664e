#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"

namespace kl {

class Fields;

/// How a surface looks: a base colour (multiplied by the renderer's own colour), a glow that
/// light does not dim, and whether it is see-through (drawn after the opaque world, far to
/// near, with the colour's alpha). A data asset, so every turret of a skin shares one.
class Material : public DataAsset {
 public:
  Color color;
  Color emission{0, 0, 0, 1};
  bool transparent = false;

  void fields(Fields& f) override;
};

}  // namespace kl
