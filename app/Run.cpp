#include "app/Run.h"

#include "app/InputActions.h"
#include "app/Script.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/InputLogger.h"
#include "engine/platform/MemoryClipboard.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace kl::app {

namespace fs = std::filesystem;

namespace {

void fail(const std::string& message) { std::fprintf(stderr, "keepline: %s\n", message.c_str()); }

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/Keepline";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/Keepline";
  return "keepline-data";
}

}  // namespace

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  defineCoreScriptActions();
  defineInputScriptActions();
  registerPhysicsTypes();
  registerPlatformTypes();
  registerUiTypes();
  registerAnimTypes();
  registerAudioTypes();
  registerCameraTypes();
  registerGameTypes();
}

namespace {

int checkContent(const Options& o) {
  Engine engine;
  ContentDatabase content(engine, o.content);
  ContentErrors errors;
  content.checkAll(errors);
  for (const ContentError& e : errors.all()) std::fprintf(stderr, "%s\n", e.text().c_str());
  if (!errors.empty()) {
    fail(std::to_string(errors.size()) + " content error(s) in '" + o.content + "'");
    return kExitFailed;
  }
  std::printf("content '%s' is valid\n", o.content.c_str());
  return kExitOk;
}

}  // namespace

int run(const Options& o) {
  registerAllTypes();
  if (o.checkContent) return checkContent(o);

  std::string error;
  std::unique_ptr<DataDirectory> data = DataDirectory::open(o.dataDir.empty() ? defaultDataDir() : o.dataDir, error);
  if (!data) {
    fail(error);
    return kExitFailed;
  }
  // The services outlive the engine: components still use them while the last scene ends.
  Preferences preferences(*data);
  MemoryClipboard clipboard;
  PlatformServices services(*data, preferences, clipboard);
  SilentAudioBackend silence;
  Audio audio(silence);
  PhysicsWorld physics;
  Engine engine;
  engine.addModule(services);
  engine.addModule(physics);
  engine.addModule(audio);
  UiSystem ui(engine);
  engine.addModule(ui);
  ContentDatabase content(engine, o.content);
  // Whatever way the run ends, its scene ends first, while content and modules still exist.
  struct EndScene {
    Engine& engine;
    ~EndScene() { engine.shutdown(); }
  } endScene{engine};

  if (!o.log.empty() && !setLogOutput(o.log, &error)) {
    fail(error);
    return kExitBadArguments;
  }
  if (!o.screenshot.empty() || o.windowGiven) {
    fail("--screenshot and --window need the window, which this build does not have yet");
    return kExitBadArguments;
  }
  if (!o.headless) std::fprintf(stderr, "keepline: no window in this build yet; running headless\n");
  if (o.seed)
    engine.random().setSeed(*o.seed);
  else
    engine.random().setSeed(static_cast<std::uint64_t>(std::random_device{}()));

  ContentErrors errors;
  if (!content.loadProject(errors)) {
    for (const ContentError& e : errors.all()) std::fprintf(stderr, "%s\n", e.text().c_str());
    fail("the content in '" + o.content + "' cannot be used");
    return kExitFailed;
  }
  if (o.scene >= content.sceneCount()) {
    fail("--scene " + std::to_string(o.scene) + " is not in the build list (" + std::to_string(content.sceneCount()) +
         " scenes)");
    return kExitBadArguments;
  }
  if (!physics.setLayers(content.project().layers, "project.json: /layers")) return kExitFailed;
  Script script;
  if (!o.script.empty() && !script.load(o.script, error)) {
    fail(error);
    return kExitBadArguments;
  }
  engine.setSceneSource(&content);
  if (!engine.loadSceneNow(o.scene)) {
    fail("scene " + std::to_string(o.scene) + " has content errors and cannot start");
    return kExitFailed;
  }

  // The headless clock: every frame lasts exactly dt, so runs replay exactly.
  const long long frameLimit = o.frames ? *o.frames : o.seconds ? static_cast<long long>(*o.seconds / o.dt + 0.5) : -1;
  int exitCode = kExitOk;
  for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
    engine.input().beginFrame();
    if (!script.fireDue(engine, engine.time().unscaledTime, error)) {
      fail(error);
      exitCode = kExitFailed;
      break;
    }
    if (engine.quitRequested()) break;
    engine.frame(o.dt);
    if (engine.quitRequested()) break;
    // Without a frame limit, a run that has nothing left to do ends with its script.
    if (frameLimit < 0 && !o.script.empty() && script.finished()) break;
  }
  closeLogOutput();
  return exitCode;
}

}  // namespace kl::app
