#pragma once

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kl {
class DataDirectory;
class Engine;
}  // namespace kl

namespace kl::app {

/// Where a journaled battle starts: its scene, the random state (the seed in effect) and the
/// clock, as they were when the scene started.
struct JournalStart {
  std::int32_t scene = 1;
  std::uint64_t random[4] = {0, 0, 0, 0};
  double time = 0, unscaledTime = 0;
  std::uint64_t frameCount = 0;
  float timeScale = 1.f;
};

/// One frame as the engine ran it: its real frame time, the screen and the whole input.
struct JournalFrame {
  float dt = 0;
  Screen screen;
  Input input;
};

/// A battle: its start and every frame since.
struct Journal {
  JournalStart start;
  std::vector<JournalFrame> frames;
};

/// The file: records of [length u32][checksum u32][payload], little-endian, the first one the
/// start, then one per frame. A kill while appending leaves a short last record, which reading
/// drops; a complete record that does not check out means the file is damaged.
namespace journal {
inline constexpr std::string_view kFileName = "battle.journal";
inline constexpr std::uint32_t kMaxRecord = 64u << 10;
inline constexpr std::size_t kMaxFile = 64u << 20;

std::string encodeStart(const JournalStart& start);
std::string encodeFrame(const JournalFrame& frame);
/// Decodes `bytes`; false with `why` when damaged. `used` is the length of the whole records.
bool decode(std::string_view bytes, Journal& out, std::string& why, std::size_t& used);
}  // namespace journal

/// Records the battle being played into the data directory: the start at once, frames in a
/// buffer written out by flush() (the run loop calls it every second and on focus loss).
class JournalWriter {
 public:
  explicit JournalWriter(DataDirectory& data) : data_(data) {}
  /// A new journal (replacing any other); false with `error` set.
  bool begin(const JournalStart& start, std::string& error);
  void frame(const JournalFrame& frame);
  bool flush(std::string& error);
  /// The battle is over: the file goes.
  void finish();
  bool active() const { return active_; }

 private:
  DataDirectory& data_;
  std::string pending_;
  bool active_ = false;
};

enum class JournalFound { None, Ok, Damaged };

/// Reads the journal of the data directory: None when there is none; Damaged (the file kept
/// aside as battle.journal.damaged-<n>, one diagnostic) when it does not decode; a torn tail
/// is dropped from the file too, so new records follow whole ones.
JournalFound readJournal(DataDirectory& data, Journal& out);

/// The journal's part in the run: while recording, a level scene that starts begins a new
/// journal and any other scene that starts ends it (the battle is over); while replaying, the
/// journaled scene starts with the journal's random state and clock.
class BattleJournal : public EngineModule {
 public:
  /// Joins the engine's modules for its lifetime.
  BattleJournal(Engine& engine, DataDirectory& data) : engine_(engine), writer_(data) { engine.addModule(*this); }
  ~BattleJournal() override { engine_.removeModule(*this); }
  BattleJournal(const BattleJournal&) = delete;
  BattleJournal& operator=(const BattleJournal&) = delete;
  /// Record the frames from now on (the scene about to run is recorded once it starts).
  void record() { recording_ = true; }
  void replay(const JournalStart& start) { replaying_ = start; }
  /// Before engine.frame(dt): the frame's time and the input it will see.
  void frame(float dt);
  /// Writes out what was recorded if a second went by or the focus was lost (or `now`).
  void flushIfDue(bool now = false);
  void sceneStarting(Scene& scene) override;

 private:
  Engine& engine_;
  JournalWriter writer_;
  bool recording_ = false;
  std::optional<JournalStart> replaying_;
  double lastFlush_ = -1;
  std::uint64_t focusLosses_ = 0;
  bool failed_ = false;
};

}  // namespace kl::app
