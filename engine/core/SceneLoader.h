#pragma once

#include "engine/core/Component.h"
#include "engine/core/Methods.h"

namespace kl {

/// Lets content load a scene by build index from a bound call (a start button:
/// {"component": "SceneLoader", "method": "LoadScene", "args": [1]}). The load takes effect at
/// the end of the frame, like every scene load.
class SceneLoader : public Component {
 public:
  static void methods(Methods& m);
  void LoadScene(int buildIndex);
};

/// Registers the engine core's own component types.
void registerCoreTypes();

}  // namespace kl
