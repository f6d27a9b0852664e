/*
 * Runs the frame loop and owns the scene it works on. Scenes change hands in replaceScene: at once
 * for loadSceneNow, shutdown and a setScene outside a frame, or from the tail of frame() for
 * whatever loadScene and setScene left pending.
 */
#include "engine/core/Engine.h"

#include "engine/core/Log.h"

#include <string>

namespace kl {
namespace {
Engine* currentEngine = nullptr;
}

Engine::Engine() : scene_(std::make_unique<Scene>(*this, "empty", -1)), previous_(currentEngine) {
  currentEngine = this;
  // Started only once currentEngine is set, so activeScene() called from here on finds this
  // engine.
  scene_->start();
}

Engine::~Engine() {
  if (scene_) scene_->shutdown();
  scene_.reset();
  if (currentEngine == this) currentEngine = previous_;
}

Engine* Engine::current() { return currentEngine; }

Scene& activeScene() { return Engine::current()->scene(); }

void Engine::loadScene(int index) {
  if (index < 0 || index >= sceneCount()) {
    diagnostic("scene " + std::to_string(index) + " is not in the build list (" + std::to_string(sceneCount()) +
               " scenes); load ignored");
    return;
  }
  // A later request overwrites an earlier one; a request made between frames waits for the end of
  // the next.
  pendingLoad_ = index;
}

bool Engine::loadSceneNow(int index) {
  if (!source_ || index < 0 || index >= sceneCount()) {
    diagnostic("scene " + std::to_string(index) + " is not in the build list (" + std::to_string(sceneCount()) +
               " scenes)");
    return false;
  }
  // Built while the old scene still stands, so a failed build leaves it running.
  std::unique_ptr<Scene> next = source_->buildScene(*this, index);
  if (!next) return false;
  replaceScene(std::move(next));
  return true;
}

void Engine::setScene(std::unique_ptr<Scene> scene) {
  // Inside a frame the running scene must stay until the frame ends.
  if (inFrame_) {
    pendingScene_ = std::move(scene);
    return;
  }
  replaceScene(std::move(scene));
}

void Engine::replaceScene(std::unique_ptr<Scene> next) {
  // The leaving scene's components are all disabled (and removed) before any component of the
  // entering scene is created.
  for (EngineModule* m : modules_) m->sceneEnding(*scene_);
  scene_->shutdown();
  scene_.reset();
  scene_ = std::move(next);
  for (EngineModule* m : modules_) m->sceneStarting(*scene_);
  scene_->start();
}

void Engine::frame(float realSeconds) {
  inFrame_ = true;
  time_.advance(realSeconds);
  Scene& s = *scene_;
  s.runStartPhase();
  for (EngineModule* m : modules_) m->physicsStep(s, time_);
  for (EngineModule* m : modules_) m->beforeUpdate(s, time_);
  s.runUpdate();
  s.runRoutines();
  s.runLateUpdate();
  for (EngineModule* m : modules_) m->render(s);
  s.runDrawGui();
  for (EngineModule* m : modules_) m->endRender(s);
  s.endOfFrame();
  inFrame_ = false;
  if (pendingScene_) {
    replaceScene(std::move(pendingScene_));
    // A scene handed over whole beats a numbered one: after loadScene(2) and setScene() in one
    // frame, scene 2 is never built.
    pendingLoad_ = -1;
    return;
  }
  if (pendingLoad_ >= 0) {
    const int index = pendingLoad_;
    // Cleared before the swap, so a loadScene() made while the entering scene starts survives
    // until the next frame's end.
    pendingLoad_ = -1;
    if (std::unique_ptr<Scene> next = source_->buildScene(*this, index))
      replaceScene(std::move(next));
    else
      diagnostic("scene " + std::to_string(index) + " could not be loaded; the current scene stays");
  }
}

void Engine::focusLost() {
  ++focusLosses_;
  scene_->focusLost();
}

// Swapping in an empty scene keeps scene_ non-null for scene() and frame().
void Engine::shutdown() { replaceScene(std::make_unique<Scene>(*this, "empty", -1)); }

}  // namespace kl
