#include "app/Run.h"

#include "app/Balance.h"
#include "app/ContentFingerprint.h"
#include "app/GameRuntime.h"
#include "app/InputActions.h"
#include "app/Journal.h"
#include "app/Script.h"
#include "app/Selector.h"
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
#include "game/replay/Battle.h"
#include "game/replay/StateHash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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

namespace {

/// One run of keepline with a window or headless: everything it owns, made in the order the
/// parts need each other, and its frames. It lives on the heap because in the browser the
/// frames are callbacks that come after run() has returned.
class Session {
 public:
  explicit Session(Options o) : o_(std::move(o)) {}
  ~Session() {
    closeLogOutput();
    std::error_code ignored;
    if (!scratchDir_.empty()) fs::remove_all(scratchDir_, ignored);
  }

  /// Opens the data directory, the window and the content and loads the first scene; an exit
  /// code when the run cannot start.
  std::optional<int> start();
  /// Runs one frame; false once the run is over (finish() then gives its exit code).
  bool frame();
  /// Saves the screenshot asked for and returns the exit code.
  int finish();
  /// Prints the state hash when --hash-every asks for this frame's.
  void printHash() const;
  /// The running engine (nullptr before start() made it).
  Engine* engine() { return game_ ? &game_->engine : nullptr; }

 private:
  /// Replays an accepted unfinished battle: its scene starts with the journal's files, random
  /// state and clock, without drawing or sound.
  bool beginResume(Journal journal);
  /// Plays the resumed battle's frames (in the window a slice at a time, so the window stays
  /// alive), then hands the battle over to the player, paused.
  bool resumeStep();
  /// Plays journal frame `index` as it ran, after the pause of a hand-over that came before it.
  void playJournalFrame(const Journal& journal, std::size_t index);
  const Options o_;
  std::unique_ptr<DataDirectory> data_;
  // The window: SDL platform and GL renderer, made before the engine so that they outlive it
  // (the renderer is a module until the last scene has ended) and the renderer dies before
  // the GL context.
  std::unique_ptr<SdlPlatform> platform_;
  std::unique_ptr<Renderer> renderer_;
  SilentAudioBackend silence_;
  std::unique_ptr<SdlMixerBackend> mixer_;
  MemoryClipboard memoryClipboard_;
  SdlClipboard sdlClipboard_;
  std::unique_ptr<GameRuntime> game_;
  Script script_;
  Journal replay_;                 // the journal played back with --replay
  std::optional<Journal> resume_;  // the unfinished battle being replayed to resume it
  std::size_t resumePlayed_ = 0;
  std::string scratchDir_;                           // a --replay's own data directory, removed at the end
  std::unique_ptr<ContentFingerprint> fingerprint_;  // of the content loaded
  std::unique_ptr<BattleJournal> journal_;           // after the engine: it leaves the engine first
  long long frameLimit_ = -1;
  long long frameCount_ = 0;
  int exitCode_ = kExitOk;
};

std::optional<int> Session::start() {
  const Options& o = o_;
  std::string error;
  if (o.headless && (!o.screenshot.empty() || o.windowGiven)) {
    fail("--screenshot and --window need the window; they cannot be used with --headless");
    return kExitBadArguments;
  }
  std::string dataDir = o.dataDir;
  if (dataDir.empty() && !o.replay.empty()) {
    // A replay puts back the files its battle read: never over the player's own.
    scratchDir_ = (fs::temp_directory_path() / ("keepline-replay-" + std::to_string(std::random_device{}()))).string();
    dataDir = scratchDir_;
  }
  if (dataDir.empty() && !o.headless) dataDir = SdlPlatform::prefPath();
  if (dataDir.empty()) dataDir = defaultDataDir();
  data_ = DataDirectory::open(dataDir, error);
  if (!data_) {
    fail(error);
    return kExitFailed;
  }
  // In the browser the directory is an in-memory copy of the page's stored files: every
  // replaced file is written back to the browser's store.
  if (auto writeBack = SdlPlatform::dataWriteBack()) data_->setChangeListener(writeBack);
  if (!o.headless) {
    GameRuntime::prefetchScene(o.content, o.scene);
    SdlPlatform::WindowOptions w;
    w.width = o.windowWidth;
    w.height = o.windowHeight;
    platform_ = SdlPlatform::open(w, error);
    if (platform_) renderer_ = Renderer::create(&SdlPlatform::glProcAddress, platform_->gles(), error);
    if (!renderer_) {
      fail(error + " (use --headless to run without a window)");
      return kExitFailed;
    }
  }
  // Sound through SDL_mixer with the window; a machine without a sound device plays silently.
  if (platform_) {
    mixer_ = SdlMixerBackend::open(error);
    if (!mixer_) diagnostic("audio: " + error + "; playing silently");
  }
  Clipboard& clipboard = platform_ ? static_cast<Clipboard&>(sdlClipboard_) : memoryClipboard_;
  game_ = std::make_unique<GameRuntime>(*data_, clipboard, mixer_ ? static_cast<AudioBackend&>(*mixer_) : silence_,
                                        o.content);
  Engine& engine = game_->engine;
  if (renderer_) {
    engine.screen() = {platform_->pixelWidth(), platform_->pixelHeight(), platform_->pixelDensity()};
    engine.addModule(*renderer_);  // after the interface: it draws what the interface laid out
  }

  // A player's window run keeps its game log in the data directory, out of the terminal.
  const std::string logTo = !o.log.empty() || o.headless ? o.log : data_->path("keepline.log");
  if (!logTo.empty() && !setLogOutput(logTo, &error)) {
    fail(error);
    return kExitBadArguments;
  }
  if (o.seed)
    engine.random().setSeed(*o.seed);
  else
    engine.random().setSeed(static_cast<std::uint64_t>(std::random_device{}()));

  std::string problems;
  if (!game_->loadProject(problems)) {
    std::fprintf(stderr, "%s", problems.c_str());
    fail("the content in '" + o.content + "' cannot be used");
    return kExitFailed;
  }
  if (o.scene >= engine.sceneCount()) {
    fail("--scene " + std::to_string(o.scene) + " is not in the build list (" + std::to_string(engine.sceneCount()) +
         " scenes)");
    return kExitBadArguments;
  }
  if (!o.script.empty() && !script_.load(o.script, error)) {
    fail(error);
    return kExitBadArguments;
  }
  fingerprint_ = std::make_unique<ContentFingerprint>(game_->content.root(), game_->content.project().scenes);
  const FingerprintOf fingerprintOf = [this](int scene) { return fingerprint_->of(scene); };
  if (!o.replay.empty()) {
    if (!loadReplay(o.replay, replay_, error)) {
      fail(error);
      return kExitBadArguments;
    }
    if (replay_.start.scene >= engine.sceneCount()) {
      fail("--replay: the journal's scene " + std::to_string(replay_.start.scene) + " is not in the build list");
      return kExitFailed;
    }
    // On other content the same frames would play another battle: refused rather than shown.
    if (std::string other = journal::contentMismatch(replay_.start, fingerprintOf(replay_.start.scene));
        !other.empty()) {
      fail("--replay: '" + o.replay + "' cannot be replayed: " + other);
      return kExitFailed;
    }
  }
  // Every battle played is journaled in the data directory; a replay records nothing. An
  // unfinished battle of an earlier run is offered to the menu (a damaged journal, or one played
  // on other content, is kept aside).
  journal_ = std::make_unique<BattleJournal>(engine, *data_, fingerprintOf);
  if (o.replay.empty()) {
    journal_->record();
    Journal unfinished;
    if (readJournal(*data_, unfinished, fingerprintOf) == JournalFound::Ok) {
      if (unfinished.start.scene >= 1 && unfinished.start.scene < engine.sceneCount())
        journal_->offer(std::move(unfinished));
      else
        diagnostic("journal: the unfinished battle's scene " + std::to_string(unfinished.start.scene) +
                   " is not a level of the build list; it cannot be resumed");
    }
    if (o.resume && !journal_->resumable()) {
      fail("--resume: there is no unfinished battle to resume in " + data_->root());
      return kExitFailed;
    }
  } else {
    journal_->replay(replay_.start);
  }
  const int firstScene = o.replay.empty() ? o.scene : replay_.start.scene;
  if (!engine.loadSceneNow(firstScene)) {
    fail("scene " + std::to_string(firstScene) + " has content errors and cannot start");
    return kExitFailed;
  }

  // The headless clock: every frame lasts exactly dt, so runs replay exactly. A window runs
  // on real time.
  frameLimit_ = o.frames            ? *o.frames
                : !o.replay.empty() ? -1
                : platform_         ? -1
                : o.seconds         ? static_cast<long long>(*o.seconds / o.dt + 0.5)
                                    : -1;
  if (platform_) platform_->frameSeconds();  // loading is not the first frame's time
  if (o.resume) {
    journal_->acceptResume();
    if (!beginResume(*journal_->takeAccepted())) return kExitFailed;
  }
  return std::nullopt;
}

bool Session::beginResume(Journal journal) {
  Engine& engine = game_->engine;
  log("resuming the battle of scene " + std::to_string(journal.start.scene) + ": " +
      std::to_string(journal.frames.size()) + " frames");
  if (renderer_) renderer_->setDrawing(false);
  game_->audio.setSilent(true);
  journal_->replay(journal.start);
  resume_ = std::move(journal);
  resumePlayed_ = 0;
  if (!engine.loadSceneNow(resume_->start.scene)) {
    fail("scene " + std::to_string(resume_->start.scene) + " has content errors and cannot start");
    exitCode_ = kExitFailed;
    return false;
  }
  return true;
}

void Session::playJournalFrame(const Journal& journal, std::size_t index) {
  Engine& engine = game_->engine;
  // The player got the battle paused here when it was resumed before.
  if (std::find(journal.resumes.begin(), journal.resumes.end(), index) != journal.resumes.end())
    game::pauseBattle(engine.scene());
  const JournalFrame& f = journal.frames[index];
  engine.input() = f.input;
  engine.screen() = f.screen;
  engine.frame(f.dt);
}

bool Session::resumeStep() {
  Engine& engine = game_->engine;
  // The window stays alive (closing it ends the run; the journal is as it was), and shows the
  // menu's last picture while the frames run in slices of a twentieth of a second.
  if (platform_ && !platform_->pollEvents(engine)) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  const Journal& j = *resume_;
  while (resumePlayed_ < j.frames.size()) {
    playJournalFrame(j, resumePlayed_++);
    if (platform_ && std::chrono::steady_clock::now() >= until) return true;
  }
  // Where the battle was: the hash before the hand-over's pause, numbered by the battle's frames
  // so that it meets an uninterrupted run's.
  const long long played = static_cast<long long>(j.frames.size());
  if (o_.hashEvery > 0) {
    std::printf("hash %lld %s\n", played, stateHashText(stateHash(engine)).c_str());
    std::fflush(stdout);
  }
  if (frameLimit_ >= 0) frameLimit_ += played - frameCount_;
  frameCount_ = played;
  game::pauseBattle(engine.scene());
  log("battle resumed at frame " + std::to_string(played) + ", paused: " + game::battleSummary(engine.scene()));
  if (renderer_) renderer_->setDrawing(true);
  game_->audio.setSilent(false);
  resume_.reset();
  journal_->handOver();
  if (platform_) platform_->frameSeconds();  // the replay's time is not the next frame's
  return true;
}

void Session::printHash() const {
  // "hash <frame> <hex>" after every N-th frame: equal lines mean equal battle states.
  // Flushed at once: a test may kill the run at any moment and compare what it printed.
  if (o_.hashEvery > 0 && frameCount_ % o_.hashEvery == 0) {
    std::printf("hash %lld %s\n", frameCount_, stateHashText(stateHash(game_->engine)).c_str());
    std::fflush(stdout);
  }
}

bool Session::frame() {
  if (resume_) return resumeStep();
  if (frameLimit_ >= 0 && frameCount_ >= frameLimit_) return false;
  ++frameCount_;
  Engine& engine = game_->engine;
  std::string error;
  if (!o_.replay.empty()) {
    // The journal's frames as they ran: their time, screen and input.
    if (frameCount_ > static_cast<long long>(replay_.frames.size())) return false;
    if (platform_ && !platform_->pollEvents(engine)) return false;
    playJournalFrame(replay_, static_cast<std::size_t>(frameCount_ - 1));
    if (platform_) platform_->present();
    printHash();
    return true;
  }
  engine.input().beginFrame();
  if (platform_) {
    if (!platform_->pollEvents(engine)) return false;  // the window was closed
    engine.screen() = {platform_->pixelWidth(), platform_->pixelHeight(), platform_->pixelDensity()};
    if (o_.seconds && engine.time().unscaledTime >= *o_.seconds) return false;
  }
  if (!script_.fireDue(engine, engine.time().unscaledTime, error)) {
    fail(error);
    exitCode_ = kExitFailed;
    return false;
  }
  if (engine.quitRequested()) return false;
  const float dt = platform_ ? static_cast<float>(platform_->frameSeconds()) : o_.dt;
  journal_->frame(dt);
  engine.frame(dt);
  journal_->afterFrame();
  printHash();  // before the journal is written: a kill between the two leaves no unprinted frame
  journal_->flushIfDue();
  if (platform_) platform_->present();
  if (engine.quitRequested()) return false;
  // The menu's "Resume battle" was accepted in this frame: the battle is replayed from the next.
  if (std::optional<Journal> accepted = journal_->takeAccepted()) return beginResume(std::move(*accepted));
  // Without a frame limit, a run that has nothing left to do ends with its script.
  return !(frameLimit_ < 0 && !o_.script.empty() && script_.finished());
}

int Session::finish() {
  std::string error;
  if (exitCode_ == kExitOk && renderer_ && !o_.screenshot.empty() && !renderer_->screenshot(o_.screenshot, error)) {
    fail(error);
    exitCode_ = kExitFailed;
  }
  if (journal_) journal_->flushIfDue(true);
  // The last scene ends while the log is open: its persister logs what it saves.
  game_->engine.shutdown();
  closeLogOutput();
  return exitCode_;
}

#ifdef __EMSCRIPTEN__
Session* webSession = nullptr;  // the page's run, for keepline_query
#endif

}  // namespace

int run(const Options& o) {
  registerAllTypes();
  if (o.checkContent) return checkContent(o);
  if (o.balance) {
    BalanceOptions b;
    b.content = o.content;
    b.budget = o.budget;
    if (o.seed) b.seed = *o.seed;
    if (!o.plan.empty() && o.scene < 1) {
      fail("--plan needs the one level to play (--scene N)");
      return kExitBadArguments;
    }
    return runBalance(b, o.scene > 0 ? std::vector<int>{o.scene} : std::vector<int>{}, o.plan);
  }
  auto session = std::make_unique<Session>(o);
  if (std::optional<int> failed = session->start()) return *failed;
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: every frame is a callback that returns to it, and run() returns
  // at once. The session lives on the heap until its run ends.
  emscripten_set_main_loop_arg(
      [](void* p) {
        auto* s = static_cast<Session*>(p);
        if (s->frame()) return;
        s->finish();
        emscripten_cancel_main_loop();
        webSession = nullptr;
        delete s;
        // A quit in the browser leaves the page: it offers to play again.
        EM_ASM({
          if (Module.keeplineEnded) Module.keeplineEnded();
        });
      },
      webSession = session.release(), 0, false);
  return kExitOk;
#endif
  while (session->frame()) {
  }
  return session->finish();
}

}  // namespace kl::app

#ifdef __EMSCRIPTEN__
// What the page's tests ask the running game (Module.ccall('keepline_query', ...)): the object a
// script selector names, as {"path", "active", "text", "position", "x", "y"} (its world position;
// x and y: the point where a tap or click
// on it lands in CSS pixels from the top left (absent when it is not on the screen), or
// {"error"}. The tests touch that point through the browser, so their input takes the real path.
// The page is hidden (another app, the phone locked, the tab closing): the browser runs no more
// frames, so the frame loop cannot hear of it. Tells the game now, so that what it saves on focus
// loss is written and stored before the page may be frozen or closed.
extern "C" EMSCRIPTEN_KEEPALIVE void keepline_hidden() {
  if (kl::Engine* engine = kl::app::webSession ? kl::app::webSession->engine() : nullptr) engine->focusLost();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* keepline_query(const char* selector) {
  using namespace kl;
  static std::string answer;
  Json reply = Json::object();
  std::string error;
  Engine* engine = app::webSession ? app::webSession->engine() : nullptr;
  const Json parsed = Json::parse(selector ? selector : "", nullptr, false);
  GameObject* o = nullptr;
  if (!engine)
    error = "the game is not running";
  else if (parsed.is_discarded())
    error = "the selector is not JSON";
  else if (app::checkSelector(parsed, error))
    o = app::resolveSelector(engine->scene(), parsed, error);
  if (!o) {
    reply["error"] = error;
  } else {
    reply["path"] = o->path();
    reply["active"] = o->activeInHierarchy();
    const std::string* text = app::displayedText(*o);
    reply["text"] = text ? Json(*text) : Json();
    const Vec3 world = o->transform().position();
    reply["position"] = {world.x, world.y, world.z};
    std::optional<Vec2> point;
    if (UiSystem* ui = engine->module<UiSystem>()) point = ui->screenPointOf(*o);
    if (!point)
      if (Camera* camera = Camera::main(engine->scene())) {
        const Vec3 s = camera->worldToScreenPoint(o->transform().position());
        if (s.z > 0) point = Vec2(s.x, s.y);
      }
    const Screen& screen = engine->screen();
    if (point && point->x >= 0 && point->y >= 0 && point->x <= screen.width && point->y <= screen.height) {
      reply["x"] = point->x / screen.density;
      reply["y"] = (float(screen.height) - point->y) / screen.density;
    }
  }
  answer = reply.dump();
  return answer.c_str();
}
#endif
