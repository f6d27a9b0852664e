#pragma once

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "game/replay/Battle.h"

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

/// A file of the data directory as the battle found it when it started: its bytes, or absent.
struct JournalFile {
  std::string name;
  bool present = false;
  std::string bytes;
  bool operator==(const JournalFile&) const = default;
};

/// Where a journaled battle starts: its scene, the random state (the seed in effect), the clock,
/// and the files it reads (the preferences and the persisted assets), as they were when the
/// scene started. A replay puts those files back first, so it plays on what the battle saw.
struct JournalStart {
  std::int32_t scene = 1;
  std::uint64_t random[4] = {0, 0, 0, 0};
  double time = 0, unscaledTime = 0;
  std::uint64_t frameCount = 0;
  float timeScale = 1.f;
  std::vector<JournalFile> files;
};

/// One frame as the engine ran it: its real frame time, the screen and the whole input.
struct JournalFrame {
  float dt = 0;
  Screen screen;
  Input input;
};

/// A battle: its start, every frame since, and where it was resumed after the game was killed:
/// `resumes` holds, in order, the number of frames played before each hand-over to the player
/// (who got the battle paused there).
struct Journal {
  JournalStart start;
  std::vector<JournalFrame> frames;
  std::vector<std::size_t> resumes;
};

/// The file: records of [length u32][checksum u32][payload], little-endian, the first one the
/// start, then one per frame and one per resume. A kill while appending leaves a short last
/// record, which reading drops; a complete record that does not check out means the file is
/// damaged.
namespace journal {
inline constexpr std::string_view kFileName = "battle.journal";
inline constexpr std::uint32_t kMaxRecord = 64u << 10;
/// The start carries the files the battle reads (a preferences file may reach a megabyte).
inline constexpr std::uint32_t kMaxStartRecord = 8u << 20;
inline constexpr std::size_t kMaxFile = 64u << 20;

std::string encodeStart(const JournalStart& start);
/// A frame; after `previous` a frame without input on the same screen and pointer position (most
/// of a battle) is a short record of its time alone.
std::string encodeFrame(const JournalFrame& frame, const JournalFrame* previous = nullptr);
/// The battle was handed back to the player here (after the frames before it).
std::string encodeResume();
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
  /// Goes on with the journal already in the file (a resumed battle): writes a resume record at
  /// once and appends the frames from here on. False with `error` set.
  bool resume(std::string& error);
  void frame(const JournalFrame& frame);
  bool flush(std::string& error);
  /// The battle is over: the file goes.
  void finish();
  bool active() const { return active_; }

 private:
  DataDirectory& data_;
  std::string pending_;
  std::optional<JournalFrame> last_;  // the last frame written since begin() or resume()
  bool active_ = false;
};

enum class JournalFound { None, Ok, Damaged };

/// Reads the journal of the data directory: None when there is none; Damaged (the file kept
/// aside as battle.journal.damaged-<n>, one diagnostic) when it does not decode; a torn tail
/// is dropped from the file too, so new records follow whole ones.
JournalFound readJournal(DataDirectory& data, Journal& out);

/// The journal's part in the run. While recording, a level scene that starts begins a new
/// journal with a copy of the files it reads, and the battle's end (the win or fail panel, any
/// other scene starting) removes it. A run that starts with the journal of an unfinished battle
/// offers it to the menu (game::ResumeOffer); accepted, the run loop replays it and calls
/// handOver(), and recording goes on in the same file. While replaying (--replay or a resume),
/// the journaled scene starts with the journal's files put back, its random state and clock.
class BattleJournal : public game::ResumeOffer {
 public:
  /// Joins the engine's modules for its lifetime.
  BattleJournal(Engine& engine, DataDirectory& data) : engine_(engine), data_(data), writer_(data) {
    engine.addModule(*this);
  }
  ~BattleJournal() override { engine_.removeModule(*this); }
  BattleJournal(const BattleJournal&) = delete;
  BattleJournal& operator=(const BattleJournal&) = delete;
  /// Record the frames from now on (the scene about to run is recorded once it starts).
  void record() { recording_ = true; }
  void replay(const JournalStart& start) { replaying_ = start; }
  /// The unfinished battle found in the data directory, offered until accepted or declined.
  void offer(Journal journal) { offered_ = std::move(journal); }
  bool resumable() const override { return offered_.has_value() && !accepted_; }
  void acceptResume() override;
  void declineResume() override;
  /// The battle accepted since the last call, once: the run loop replays it.
  std::optional<Journal> takeAccepted();
  /// The replayed battle is the player's again: its journal goes on from here.
  void handOver();
  /// Before engine.frame(dt): the frame's time and the input it will see.
  void frame(float dt);
  /// After engine.frame: a battle that has just ended removes its journal.
  void afterFrame();
  /// Writes out what was recorded if a second went by, a second's frames were recorded (a
  /// headless run goes faster than the clock) or the focus was lost (or `now`).
  void flushIfDue(bool now = false);
  void sceneStarting(Scene& scene) override;

 private:
  void restoreFiles(Scene& scene, const std::vector<JournalFile>& files);
  void report(const std::string& what);

  Engine& engine_;
  DataDirectory& data_;
  JournalWriter writer_;
  bool recording_ = false;
  std::optional<JournalStart> replaying_;
  std::optional<Journal> offered_;
  game::BattleEnd battleEnd_;
  bool accepted_ = false, taken_ = false;
  static constexpr int kFlushFrames = 60;
  double lastFlush_ = -1;
  int unflushed_ = 0;
  std::uint64_t focusLosses_ = 0;
  bool failed_ = false;
};

}  // namespace kl::app
