#pragma once

#include "engine/audio/Audio.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UiSystem.h"

#include <string>

namespace kl {
class AudioBackend;
class Clipboard;
class DataDirectory;
}  // namespace kl

namespace kl::app {

/// The engine with the modules every run has (platform services, physics, audio, interface)
/// and the content tree, in the order they must be made and ended. keepline and the scene
/// tests both use it, so the tests play the game exactly as the binary sets it up. The data
/// directory, the clipboard and the audio backend come from the platform and must outlive it;
/// a window's renderer is added by the caller after construction.
class GameRuntime {
 public:
  GameRuntime(DataDirectory& data, Clipboard& clipboard, AudioBackend& audioBackend, const std::string& contentRoot);
  /// The scene ends first, while the content and the modules it uses still exist.
  ~GameRuntime() { engine.shutdown(); }
  GameRuntime(const GameRuntime&) = delete;
  GameRuntime& operator=(const GameRuntime&) = delete;

  /// Starts reading scene number `scene` of the content in `contentRoot` beside the main
  /// thread (see ContentPrefetch.h), with the labels' fallback font: a window run calls it
  /// before the window opens, whose start leaves the main thread waiting on the display.
  static void prefetchScene(const std::string& contentRoot, int scene);

  /// Reads project.json, gives physics its layers and makes the build list the scene source;
  /// false with the problems, one per line.
  bool loadProject(std::string& problems);

  Preferences preferences;
  PlatformServices services;
  Audio audio;
  PhysicsWorld physics;
  Engine engine;
  UiSystem ui;
  ContentDatabase content;
};

}  // namespace kl::app
