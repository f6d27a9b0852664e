/*
 * Lets bound calls load a scene through the name "LoadScene", which methods() registers and
 * LoadScene() forwards to the engine.
 */
#include "engine/core/SceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace kl {

void SceneLoader::methods(Methods& m) { m("LoadScene", &SceneLoader::LoadScene); }

void SceneLoader::LoadScene(int buildIndex) { engine().loadScene(buildIndex); }

void registerCoreTypes() { TypeRegistry::instance().component<SceneLoader>("SceneLoader"); }

}  // namespace kl
