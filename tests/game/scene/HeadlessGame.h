#pragma once

// The game as keepline runs it headless (the module set of app/Run.cpp) over a content tree on
// disk, for scene tests and the level benchmark: the real content, the real modules, a fixed
// frame time, a silent audio backend that records what was played.

#include "app/GameRuntime.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/MemoryClipboard.h"
#include "engine/platform/Preferences.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace kl::test {

inline std::unique_ptr<DataDirectory> openDataDirectory(const std::string& path) {
  std::string error;
  auto d = DataDirectory::open(path, error);
  if (!d) throw std::runtime_error("data directory: " + error);
  return d;
}

class HeadlessGame {
 public:
  explicit HeadlessGame(const std::string& dataDir, const std::string& contentRoot = KL_SOURCE_DIR "/content")
      : data(openDataDirectory(dataDir)),
        runtime(*data, clipboard, silence, contentRoot),
        preferences(runtime.preferences),
        physics(runtime.physics),
        engine(runtime.engine),
        content(runtime.content),
        ui(runtime.ui) {
    engine.random().setSeed(7);
  }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  /// Loads the project and starts build scene `index`; false (errors in `problems`) if it cannot.
  bool start(int index) { return runtime.loadProject(problems) && engine.loadSceneNow(index); }

  void frame(float dt) {
    engine.input().beginFrame();
    engine.frame(dt);
  }
  template <class Done>
  bool runUntil(Done done, float dt, float maxSeconds) {
    for (float t = 0; t < maxSeconds; t += dt) {
      frame(dt);
      if (done()) return true;
    }
    return false;
  }

  Scene& scene() { return engine.scene(); }
  template <class T>
  T& asset(const std::string& path) {
    ContentErrors errors;
    auto* a = dynamic_cast<T*>(content.asset(path, errors));
    if (!a) throw std::runtime_error("no asset " + path);
    return *a;
  }

  std::unique_ptr<DataDirectory> data;
  MemoryClipboard clipboard;
  SilentAudioBackend silence;
  app::GameRuntime runtime;
  Preferences& preferences;
  PhysicsWorld& physics;
  Engine& engine;
  ContentDatabase& content;
  UiSystem& ui;
  std::string problems;
};

}  // namespace kl::test
