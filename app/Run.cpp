#include "app/Run.h"

#include "app/GameRuntime.h"
#include "app/InputActions.h"
#include "app/Journal.h"
#include "app/Script.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/InputLogger.h"
#include "engine/platform/MemoryClipboard.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/sdl/SdlClipboard.h"
#include "engine/platform/sdl/SdlMixerBackend.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/replay/StateHash.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace kl::app {

namespace fs = std::filesystem;

namespace {

void fail(const std::string& message) { std::fprintf(stderr, "keepline: %s\n", message.c_str()); }

// A journal given on the command line: outside input, read up to the journal's size limit.
bool loadReplay(const std::string& file, Journal& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "--replay: cannot read '" + file + "'";
    return false;
  }
  std::string bytes;
  bytes.resize(journal::kMaxFile + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > journal::kMaxFile) {
    error = "--replay: '" + file + "' is larger than a battle journal can be";
    return false;
  }
  std::string why;
  std::size_t used = 0;
  if (!journal::decode(bytes, out, why, used)) {
    error = "--replay: '" + file + "' is not a battle journal (" + why + ")";
    return false;
  }
  return true;
}

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/Keepline";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/Keepline";
  return "keepline-data";
}

void defineScreenshotAction() {
  Script::define("screenshot", {[](const Json& v, std::string& error) {
                                  if (v.is_string() && !v.get<std::string>().empty()) return true;
                                  error = "needs a file name such as \"shot.png\"";
                                  return false;
                                },
                                [](Engine& engine, const Json& v, Script&, std::string& error) {
                                  Renderer* renderer = engine.module<Renderer>();
                                  if (!renderer) {
                                    error = "a screenshot needs the window (this run is headless)";
                                    return false;
                                  }
                                  return renderer->screenshot(v.get<std::string>(), error);
                                }});
}

// {"at": 0, "quality": 4}: the graphics quality level, as the settings panel sets it.
void defineQualityAction() {
  Script::define("quality", {[](const Json& v, std::string& error) {
                               if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 4)
                                 return true;
                               error = "needs a quality level 0 to 4";
                               return false;
                             },
                             [](Engine& engine, const Json& v, Script&, std::string&) {
                               engine.setQualityLevel(static_cast<int>(v.get<std::int64_t>()));
                               return true;
                             }});
}

}  // namespace

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  defineCoreScriptActions();
  registerCoreTypes();
  defineInputScriptActions();
  registerPhysicsTypes();
  registerPlatformTypes();
  registerUiTypes();
  registerAnimTypes();
  registerAudioTypes();
  registerRenderTypes();  // cameras too
  defineScreenshotAction();
  defineQualityAction();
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
  if (o.headless && (!o.screenshot.empty() || o.windowGiven)) {
    fail("--screenshot and --window need the window; they cannot be used with --headless");
    return kExitBadArguments;
  }
  std::string dataDir = o.dataDir;
  if (dataDir.empty() && !o.headless) dataDir = SdlPlatform::prefPath();
  if (dataDir.empty()) dataDir = defaultDataDir();
  std::unique_ptr<DataDirectory> data = DataDirectory::open(dataDir, error);
  if (!data) {
    fail(error);
    return kExitFailed;
  }
  // The window: SDL platform and GL renderer, made before the engine so that they outlive it
  // (the renderer is a module until the last scene has ended) and the renderer dies before
  // the GL context.
  std::unique_ptr<SdlPlatform> platform;
  std::unique_ptr<Renderer> renderer;
  if (!o.headless) {
    SdlPlatform::WindowOptions w;
    w.width = o.windowWidth;
    w.height = o.windowHeight;
    platform = SdlPlatform::open(w, error);
    if (platform) renderer = Renderer::create(&SdlPlatform::glProcAddress, platform->gles(), error);
    if (!renderer) {
      fail(error + " (use --headless to run without a window)");
      return kExitFailed;
    }
  }
  // Sound through SDL_mixer with the window; a machine without a sound device plays silently.
  SilentAudioBackend silence;
  std::unique_ptr<SdlMixerBackend> mixer;
  if (platform) {
    mixer = SdlMixerBackend::open(error);
    if (!mixer) diagnostic("audio: " + error + "; playing silently");
  }
  MemoryClipboard memoryClipboard;
  SdlClipboard sdlClipboard;
  Clipboard& clipboard = platform ? static_cast<Clipboard&>(sdlClipboard) : memoryClipboard;
  GameRuntime game(*data, clipboard, mixer ? static_cast<AudioBackend&>(*mixer) : silence, o.content);
  Engine& engine = game.engine;
  if (renderer) {
    engine.screen() = {platform->pixelWidth(), platform->pixelHeight()};
    engine.addModule(*renderer);  // after the interface: it draws what the interface laid out
  }

  // A player's window run keeps its game log in the data directory, out of the terminal.
  const std::string logTo = !o.log.empty() || o.headless ? o.log : data->path("keepline.log");
  if (!logTo.empty() && !setLogOutput(logTo, &error)) {
    fail(error);
    return kExitBadArguments;
  }
  if (o.seed)
    engine.random().setSeed(*o.seed);
  else
    engine.random().setSeed(static_cast<std::uint64_t>(std::random_device{}()));

  std::string problems;
  if (!game.loadProject(problems)) {
    std::fprintf(stderr, "%s", problems.c_str());
    fail("the content in '" + o.content + "' cannot be used");
    return kExitFailed;
  }
  if (o.scene >= engine.sceneCount()) {
    fail("--scene " + std::to_string(o.scene) + " is not in the build list (" + std::to_string(engine.sceneCount()) +
         " scenes)");
    return kExitBadArguments;
  }
  Script script;
  if (!o.script.empty() && !script.load(o.script, error)) {
    fail(error);
    return kExitBadArguments;
  }
  Journal replay;
  if (!o.replay.empty()) {
    if (!loadReplay(o.replay, replay, error)) {
      fail(error);
      return kExitBadArguments;
    }
    if (replay.start.scene >= engine.sceneCount()) {
      fail("--replay: the journal's scene " + std::to_string(replay.start.scene) + " is not in the build list");
      return kExitFailed;
    }
  }
  // Every battle played is journaled in the data directory; a replay records nothing.
  BattleJournal battleJournal(engine, *data);
  if (o.replay.empty())
    battleJournal.record();
  else
    battleJournal.replay(replay.start);
  const int firstScene = o.replay.empty() ? o.scene : replay.start.scene;
  if (!engine.loadSceneNow(firstScene)) {
    fail("scene " + std::to_string(firstScene) + " has content errors and cannot start");
    return kExitFailed;
  }

  // The headless clock: every frame lasts exactly dt, so runs replay exactly. A window runs
  // on real time.
  const long long frameLimit = o.frames            ? *o.frames
                               : !o.replay.empty() ? -1
                               : platform          ? -1
                               : o.seconds         ? static_cast<long long>(*o.seconds / o.dt + 0.5)
                                                   : -1;
  int exitCode = kExitOk;
  if (platform) platform->frameSeconds();  // loading is not the first frame's time
  for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
    if (!o.replay.empty()) {
      // The journal's frames as they ran: their time, screen and input.
      if (frame >= static_cast<long long>(replay.frames.size())) break;
      if (platform && !platform->pollEvents(engine)) break;
      const JournalFrame& f = replay.frames[static_cast<std::size_t>(frame)];
      engine.input() = f.input;
      engine.screen() = f.screen;
      engine.frame(f.dt);
      if (platform) platform->present();
      if (o.hashEvery > 0 && (frame + 1) % o.hashEvery == 0)
        std::printf("hash %lld %s\n", frame + 1, stateHashText(stateHash(engine)).c_str());
      continue;
    }
    engine.input().beginFrame();
    if (platform) {
      if (!platform->pollEvents(engine)) break;  // the window was closed
      engine.screen() = {platform->pixelWidth(), platform->pixelHeight()};
      if (o.seconds && engine.time().unscaledTime >= *o.seconds) break;
    }
    if (!script.fireDue(engine, engine.time().unscaledTime, error)) {
      fail(error);
      exitCode = kExitFailed;
      break;
    }
    if (engine.quitRequested()) break;
    const float dt = platform ? static_cast<float>(platform->frameSeconds()) : o.dt;
    battleJournal.frame(dt);
    engine.frame(dt);
    battleJournal.flushIfDue();
    // "hash <frame> <hex>" after every N-th frame: equal lines mean equal battle states.
    if (o.hashEvery > 0 && (frame + 1) % o.hashEvery == 0)
      std::printf("hash %lld %s\n", frame + 1, stateHashText(stateHash(engine)).c_str());
    if (platform) platform->present();
    if (engine.quitRequested()) break;
    // Without a frame limit, a run that has nothing left to do ends with its script.
    if (frameLimit < 0 && !o.script.empty() && script.finished()) break;
  }
  if (exitCode == kExitOk && renderer && !o.screenshot.empty() && !renderer->screenshot(o.screenshot, error)) {
    fail(error);
    exitCode = kExitFailed;
  }
  battleJournal.flushIfDue(true);
  // The last scene ends while the log is open: its persister logs what it saves.
  engine.shutdown();
  closeLogOutput();
  return exitCode;
}

}  // namespace kl::app
