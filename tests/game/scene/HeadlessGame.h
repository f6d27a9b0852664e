#pragma once

// The game as keepline runs it headless (the module set of app/Run.cpp) over a content tree on
// disk, for scene tests and the level benchmark: the real content, the real modules, a fixed
// frame time, a silent audio backend that records what was played.

#include "app/Run.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/MemoryClipboard.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UiSystem.h"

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
  /// `dataDir` holds the preferences (write a prefs.json there first to start from one).
  explicit HeadlessGame(const std::string& dataDir, const std::string& contentRoot = KL_SOURCE_DIR "/content")
      : data(openDataDirectory(dataDir)),
        preferences(*data),
        services(*data, preferences, clipboard),
        audio(silence),
        ui(engine),
        content(engine, contentRoot) {
    app::registerAllTypes();
    engine.addModule(services);
    engine.addModule(physics);
    engine.addModule(audio);
    engine.addModule(ui);
    engine.random().setSeed(7);
  }
  ~HeadlessGame() { engine.shutdown(); }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  /// Loads the project and starts build scene `index`; false (errors in `problems`) if it cannot.
  bool start(int index) {
    ContentErrors errors;
    if (!content.loadProject(errors) || !physics.setLayers(content.project().layers, "project.json: /layers")) {
      for (const ContentError& e : errors.all()) problems += e.text() + "\n";
      return false;
    }
    engine.setSceneSource(&content);
    return engine.loadSceneNow(index);
  }

  void frame(float dt) {
    engine.input().beginFrame();
    engine.frame(dt);
  }
  /// Runs frames of `dt` until `done()` holds after a frame or `maxSeconds` of frames ran; true
  /// if it held.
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

  // Declared in the order Run.cpp makes them: the services outlive the engine.
  std::unique_ptr<DataDirectory> data;
  Preferences preferences;
  MemoryClipboard clipboard;
  PlatformServices services;
  SilentAudioBackend silence;
  Audio audio;
  PhysicsWorld physics;
  Engine engine;
  UiSystem ui;
  ContentDatabase content;
  std::string problems;
};

}  // namespace kl::test
