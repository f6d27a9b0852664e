#pragma once

// The game as keepline runs it headless (the module set of app/Run.cpp) over a content tree on
// disk, for scene tests and the level benchmark: the real content, the real modules, a fixed
// frame time, a silent audio backend that records what was played.

#include "app/GameRuntime.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Input.h"
#include "engine/platform/MemoryClipboard.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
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

  void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) frame(dt);
  }

  Scene& scene() { return engine.scene(); }
  /// The object at `path` in the running scene; throws when there is none.
  GameObject& at(const std::string& path) {
    GameObject* o = scene().find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  /// Where an interface element is on the screen; throws when it is not shown.
  Vec2 uiPoint(const GameObject& element) {
    const auto p = ui.screenPointOf(element);
    if (!p) throw std::runtime_error(element.path() + " is not on the screen");
    return *p;
  }
  /// Where an object of the world is on the screen, through the main camera; throws when it is
  /// behind the camera.
  Vec2 worldPoint(const GameObject& o) {
    const Vec3 s = Camera::main(scene())->worldToScreenPoint(o.transform().position());
    if (!(s.z > 0.f)) throw std::runtime_error(o.path() + " is behind the camera");
    return {s.x, s.y};
  }

  // A finger on the screen, one frame of `dt` for each step, as the platform layer reports it.
  void fingerDown(Vec2 p, float dt) {
    Input& in = engine.input();
    in.beginFrame();
    in.touches = {{0, p, Vec2(0.f), Input::Touch::Phase::Began}};
    in.pointerPressed = in.pointerHeld = true;
    in.pointerPosition = p;
    engine.frame(dt);
  }
  void fingerUp(float dt) {
    Input& in = engine.input();
    in.beginFrame();
    in.touches = {{0, in.pointerPosition, Vec2(0.f), Input::Touch::Phase::Ended}};
    in.pointerReleased = true;
    in.pointerHeld = false;
    engine.frame(dt);
  }
  /// A quick tap: down in one frame, up in the next.
  void tap(Vec2 p, float dt) {
    fingerDown(p, dt);
    fingerUp(dt);
  }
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
