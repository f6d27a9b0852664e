#pragma once

// A headless game run for unit tests: the engine with the same modules the app adds (platform
// services over a temporary data directory, physics, silent audio, interface), plus helpers to
// build small scenes and templates in code.

#include "engine/audio/Audio.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/MemoryClipboard.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>

namespace game::test {

struct GameWorld {
  kl::test::TempDir dir;
  std::unique_ptr<kl::DataDirectory> data;
  std::unique_ptr<kl::Preferences> prefs;
  kl::MemoryClipboard clipboard;
  std::unique_ptr<kl::PlatformServices> services;
  kl::SilentAudioBackend silence;
  kl::Audio audio{silence};
  kl::PhysicsWorld physics;
  kl::Engine engine;
  kl::UiSystem ui{engine};
  kl::Scene prototypes{engine, "prototypes"};

  explicit GameWorld(int buildIndex = 1) {
    std::string error;
    data = kl::DataDirectory::open(dir.str(), error);
    prefs = std::make_unique<kl::Preferences>(*data);
    services = std::make_unique<kl::PlatformServices>(*data, *prefs, clipboard);
    physics.setLayers({"Default", "", "Ignore Raycast", "", "", "", "", "", "enemy"});
    engine.addModule(*services);
    engine.addModule(physics);
    engine.addModule(audio);
    engine.addModule(ui);
    engine.setScene(std::make_unique<kl::Scene>(engine, "level", buildIndex));
  }
  ~GameWorld() { engine.shutdown(); }

  kl::Scene& scene() { return engine.scene(); }
  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  /// Runs frames until `seconds` of game time have passed at time scale 1.
  void seconds(float s, float dt = 0.02f) { frames(static_cast<int>(s / dt + 0.5f), dt); }
  /// A template whose root is made by `build` in the prototype scene.
  template <class F>
  std::unique_ptr<kl::Template> makeTemplate(const std::string& name, F&& build) {
    kl::GameObject& root = prototypes.createObject(name);
    build(root);
    return std::make_unique<kl::Template>(&root);
  }
};

}  // namespace game::test
