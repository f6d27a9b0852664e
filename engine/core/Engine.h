#pragma once

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

#include <memory>
#include <vector>

namespace kl {

/// A part of the engine that joins the frame at fixed points (physics, renderer, audio).
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  /// After started(), before update(): step the simulation and deliver its notices.
  virtual void physicsStep(Scene&, const Time&) {}
  /// After the physics step, right before update(): route this frame's input (the interface's
  /// pointer dispatch), so update() can ask whether this frame's press belonged to the interface.
  virtual void beforeUpdate(Scene&, const Time&) {}
  /// After lateUpdate(): draw the scene (drawGui() hooks run right after, then endRender).
  virtual void render(Scene&) {}
  virtual void endRender(Scene&) {}
  /// Around a scene change: the leaving scene before it shuts down, the entering one before it
  /// starts.
  virtual void sceneEnding(Scene&) {}
  virtual void sceneStarting(Scene&) {}
};

/// Where scenes come from: the build list of the content tree.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual int sceneCount() const = 0;
  /// Builds scene `index` without starting it; nullptr after reporting why it could not be built.
  virtual std::unique_ptr<Scene> buildScene(Engine& engine, int index) = 0;
};

/// The run: clock, random source, input, the active scene and the frame loop.
///
/// Frame order (frame()):
///   input (already set by the platform) -> started() of new components -> physics step and
///   notices -> input routing (beforeUpdate) -> update() -> timed sequences -> lateUpdate() ->
///   render, drawGui() -> end of frame: removals take effect, then a requested scene load.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine of this run (the most recently constructed one that still lives).
  static Engine* current();

  Time& time() { return time_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  /// Screen size in pixels, set by the platform (headless default 1280x720).
  Screen& screen() { return screen_; }
  Scene& scene() { return *scene_; }
  bool hasScene() const { return scene_ != nullptr; }

  void setSceneSource(SceneSource* source) { source_ = source; }
  int sceneCount() const { return source_ ? source_->sceneCount() : 0; }
  int activeSceneIndex() const { return scene_->buildIndex(); }
  /// Requests scene `index`; it replaces the active scene at the end of this frame. An index
  /// outside the build list is reported and ignored.
  void loadScene(int index);
  /// Replaces the active scene now (start-up and tests). False if it could not be built.
  bool loadSceneNow(int index);
  /// Replaces the active scene by one built by hand (tests, tools); inside a frame it takes
  /// effect at the end of the frame.
  void setScene(std::unique_ptr<Scene> scene);

  /// Runs one frame that lasted `realSeconds`.
  void frame(float realSeconds);
  void focusLost();
  /// How many times the application lost focus in this run.
  std::uint64_t focusLosses() const { return focusLosses_; }
  /// Ends the run's scene (disabled() and removed() for every component) while the content it
  /// uses still exists; the engine then holds an empty scene.
  void shutdown();

  void addModule(EngineModule& m) { modules_.push_back(&m); }
  void removeModule(EngineModule& m) { std::erase(modules_, &m); }
  /// The added module of type T (physics world, renderer, audio), or nullptr.
  template <class T>
  T* module() const {
    for (EngineModule* m : modules_)
      if (auto* t = dynamic_cast<T*>(m)) return t;
    return nullptr;
  }

  /// The graphics quality level 0..4 the renderer applies (the engine only holds it).
  int qualityLevel() const { return quality_; }
  void setQualityLevel(int level) { quality_ = level < 0 ? 0 : level > 4 ? 4 : level; }

  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

 private:
  void replaceScene(std::unique_ptr<Scene> next);

  Time time_;
  Random random_;
  Input input_;
  std::uint64_t focusLosses_ = 0;
  Screen screen_;
  std::unique_ptr<Scene> scene_;
  SceneSource* source_ = nullptr;
  std::vector<EngineModule*> modules_;
  int pendingLoad_ = -1;
  std::unique_ptr<Scene> pendingScene_;
  bool inFrame_ = false;
  bool quit_ = false;
  int quality_ = 1;
  Engine* previous_ = nullptr;
};

/// The active scene of the current engine.
Scene& activeScene();

}  // namespace kl
