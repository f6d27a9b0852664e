/*
 * Gathers registration behind one call: the camera functions run first, then the rest go straight
 * into the registry.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"

namespace kl {

void registerRenderTypes() {
  registerCameraTypes();
  registerVirtualCameraTypes();
  TypeRegistry& r = TypeRegistry::instance();
  // Names are plain strings, so renaming a class leaves them unchanged.
  r.component<MeshRenderer>("MeshRenderer");
  r.component<Light>("Light");
  r.asset<Material>("Material");
}

}  // namespace kl
