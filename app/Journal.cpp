/*
 * Keeps a battle in a file as a start state followed by one record per frame, so that it can be
 * replayed and then continued. While recording, sceneStarting captures the scene, random state,
 * clocks and files, frame adds to a buffer, flushIfDue appends the buffer to the file, and the
 * battle's end removes it. For a resume, readJournal decodes the file, takeAccepted hands it out
 * once, sceneStarting puts the saved state back, and handOver appends a marker and goes on
 * recording. Encoders and decoders share one field order and have to change together.
 */
#include "app/Journal.h"

#include "engine/core/BitCast.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Preferences.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kl::app::journal {

namespace {

enum : std::uint8_t { kStart = 'S', kFrame = 'F', kIdleFrame = 'f', kResume = 'R' };
constexpr std::uint32_t kMagicNoFiles = 0x314a4c4b;  // "KLJ1": journals from before the file copies
constexpr std::uint32_t kMagic = 0x324a4c4b;         // "KLJ2"
constexpr std::uint32_t kMaxFiles = 64;

// The bytes are taken as unsigned, so the result does not depend on whether char is signed.
std::uint32_t checksum(std::string_view s) {
  std::uint32_t h = 0x811c9dc5u;
  for (unsigned char c : s) h = (h ^ c) * 0x01000193u;
  return h;
}

// Writes numbers low byte first whatever the machine's own order: u32(0x01020304) gives the bytes
// 04 03 02 01. Floats go in as their bit patterns, so they come back exactly.
class Writer {
 public:
  void u8(std::uint8_t v) { s.push_back(static_cast<char>(v)); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
  }
  void f32(float v) { u32(kl::bitCast<std::uint32_t>(v)); }
  void f64(double v) { u64(kl::bitCast<std::uint64_t>(v)); }
  std::string s;
};

// Reads check the bytes left before taking them and return false when they run short; callers stop
// there, as u64 may already have taken its lower half. The text is viewed, not copied, so it must
// outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool u8(std::uint8_t& v) {
    if (pos_ + 1 > s_.size()) return false;
    v = static_cast<std::uint8_t>(s_[pos_++]);
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (pos_ + 4 > s_.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(s_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool u64(std::uint64_t& v) {
    std::uint32_t lo, hi;
    if (!u32(lo) || !u32(hi)) return false;
    v = lo | (std::uint64_t(hi) << 32);
    return true;
  }
  bool f32(float& v) {
    std::uint32_t b;
    if (!u32(b)) return false;
    v = kl::bitCast<float>(b);
    return true;
  }
  bool f64(double& v) {
    std::uint64_t b;
    if (!u64(b)) return false;
    v = kl::bitCast<double>(b);
    return true;
  }
  bool bytes(std::size_t n, std::string& out) {
    if (pos_ + n > s_.size()) return false;
    out.assign(s_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  bool done() const { return pos_ == s_.size(); }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

// An 8-byte head, length then checksum, precedes the payload; a resume marker, with a payload of
// one byte, is 9 bytes long.
std::string record(const std::string& payload) {
  Writer w;
  w.u32(static_cast<std::uint32_t>(payload.size()));
  w.u32(checksum(payload));
  return w.s + payload;
}

// NaN differs from itself, and infinity minus infinity is NaN, so both fail.
bool finite(float v) { return v == v && v - v == 0; }

// Reads what follows the kind byte, which decode has already taken. Counts and sizes are bounded
// before they drive a loop or a copy, and done() refuses a record with bytes left over.
bool decodeFrame(Reader& r, JournalFrame& f) {
  std::uint32_t w, h, touches, keys;
  std::uint8_t flags;
  if (!r.f32(f.dt) || !finite(f.dt) || f.dt < 0 || f.dt > 1) return false;
  if (!r.u32(w) || !r.u32(h) || w > 65536 || h > 65536) return false;
  f.screen = {static_cast<int>(w), static_cast<int>(h)};
  // Three bits are in use: 1 held, 2 pressed, 4 released; a pointer just pressed and still held
  // gives 3.
  if (!r.u8(flags) || flags > 7) return false;
  f.input.pointerHeld = flags & 1;
  f.input.pointerPressed = flags & 2;
  f.input.pointerReleased = flags & 4;
  if (!r.f32(f.input.pointerPosition.x) || !r.f32(f.input.pointerPosition.y)) return false;
  if (!r.u32(touches) || touches > 64) return false;
  for (std::uint32_t i = 0; i < touches; ++i) {
    Input::Touch t;
    std::uint32_t id;
    std::uint8_t phase;
    if (!r.u32(id) || !r.f32(t.position.x) || !r.f32(t.position.y) || !r.f32(t.deltaPosition.x) ||
        !r.f32(t.deltaPosition.y) || !r.u8(phase) || phase > 3)
      return false;
    t.fingerId = static_cast<int>(id);
    t.phase = static_cast<Input::Touch::Phase>(phase);
    f.input.touches.push_back(t);
  }
  if (!r.u32(keys) || keys > 64) return false;
  for (std::uint32_t i = 0; i < keys; ++i) {
    std::uint32_t n;
    std::string k;
    if (!r.u32(n) || n > 64 || !r.bytes(n, k)) return false;
    f.input.keysPressed.push_back(std::move(k));
  }
  return r.done();
}

// The files of the start: names the data directory accepts, each once.
bool decodeFiles(Reader& r, std::vector<JournalFile>& files) {
  std::uint32_t count;
  if (!r.u32(count) || count > kMaxFiles) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    JournalFile f;
    std::uint32_t n, size;
    std::uint8_t present;
    // checkName returns the reason for refusing a name, so empty means accepted.
    if (!r.u32(n) || n > 255 || !r.bytes(n, f.name) || !DataDirectory::checkName(f.name).empty()) return false;
    // A file marked absent may carry no bytes, since putting it back means removing the file.
    if (!r.u8(present) || present > 1 || !r.u32(size) || (!present && size) || !r.bytes(size, f.bytes)) return false;
    f.present = present;
    for (const JournalFile& g : files)
      if (g.name == f.name) return false;
    files.push_back(std::move(f));
  }
  return true;
}

}  // namespace

std::string encodeStart(const JournalStart& s) {
  Writer w;
  w.u8(kStart);
  w.u32(kMagic);
  w.u32(static_cast<std::uint32_t>(s.scene));
  for (std::uint64_t v : s.random) w.u64(v);
  w.f64(s.time);
  w.f64(s.unscaledTime);
  w.u64(s.frameCount);
  w.f32(s.timeScale);
  w.u32(static_cast<std::uint32_t>(s.files.size()));
  for (const JournalFile& f : s.files) {
    w.u32(static_cast<std::uint32_t>(f.name.size()));
    w.s += f.name;
    w.u8(f.present ? 1 : 0);
    w.u32(static_cast<std::uint32_t>(f.bytes.size()));
    w.s += f.bytes;
  }
  return record(w.s);
}

std::string encodeResume() { return record(std::string(1, static_cast<char>(kResume))); }

namespace {

// The positions are compared by bits, so 0.0 and -0.0 count as different and the position that
// decode copies from the previous frame is exact.
bool idleAfter(const JournalFrame& f, const JournalFrame& previous) {
  const Input& in = f.input;
  return !in.pointerHeld && !in.pointerPressed && !in.pointerReleased && in.touches.empty() && in.keysPressed.empty() &&
         f.screen.width == previous.screen.width && f.screen.height == previous.screen.height &&
         kl::bitCast<std::uint32_t>(in.pointerPosition.x) ==
             kl::bitCast<std::uint32_t>(previous.input.pointerPosition.x) &&
         kl::bitCast<std::uint32_t>(in.pointerPosition.y) ==
             kl::bitCast<std::uint32_t>(previous.input.pointerPosition.y);
}

}  // namespace

// An idle frame takes 13 bytes with its head, against 38 for a full one without touches or keys.
// With `previous` null the frame is written in full, as the first after a start has to be.
std::string encodeFrame(const JournalFrame& f, const JournalFrame* previous) {
  Writer w;
  if (previous && idleAfter(f, *previous)) {
    w.u8(kIdleFrame);
    w.f32(f.dt);
    return record(w.s);
  }
  w.u8(kFrame);
  w.f32(f.dt);
  w.u32(static_cast<std::uint32_t>(f.screen.width));
  w.u32(static_cast<std::uint32_t>(f.screen.height));
  w.u8(static_cast<std::uint8_t>(f.input.pointerHeld | f.input.pointerPressed << 1 | f.input.pointerReleased << 2));
  w.f32(f.input.pointerPosition.x);
  w.f32(f.input.pointerPosition.y);
  w.u32(static_cast<std::uint32_t>(f.input.touches.size()));
  for (const Input::Touch& t : f.input.touches) {
    w.u32(static_cast<std::uint32_t>(t.fingerId));
    w.f32(t.position.x);
    w.f32(t.position.y);
    w.f32(t.deltaPosition.x);
    w.f32(t.deltaPosition.y);
    w.u8(static_cast<std::uint8_t>(t.phase));
  }
  w.u32(static_cast<std::uint32_t>(f.input.keysPressed.size()));
  for (const std::string& k : f.input.keysPressed) {
    w.u32(static_cast<std::uint32_t>(k.size()));
    w.s += k;
  }
  return record(w.s);
}

// Tells a torn end from damage: a record cut short ends the loop and keeps what came before, while
// a bad length, checksum or content fails the whole journal. `used` counts the bytes of the whole
// records accepted.
bool decode(std::string_view bytes, Journal& out, std::string& why, std::size_t& used) {
  out = Journal{};
  used = 0;
  bool started = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    Reader head(bytes.substr(pos));
    std::uint32_t length, check;
    if (!head.u32(length) || !head.u32(check)) break;  // a torn record head
    // Checked before the torn test, so a nonsense length is reported as damage and not taken for a
    // cut-off record. The first record is measured against kMaxStartRecord, later ones against
    // kMaxRecord.
    if (length == 0 || length > (started ? kMaxRecord : kMaxStartRecord)) {
      why = "a record of " + std::to_string(length) + " bytes at byte " + std::to_string(pos);
      return false;
    }
    // The head was read, so at least 8 bytes remain and the subtraction cannot wrap.
    if (bytes.size() - pos - 8 < length) break;  // a torn record
    const std::string_view payload = bytes.substr(pos + 8, length);
    if (checksum(payload) != check) {
      why = "a record that does not match its checksum at byte " + std::to_string(pos);
      return false;
    }
    Reader r(payload);
    std::uint8_t kind = 0;
    r.u8(kind);
    if (!started) {
      std::uint32_t magic, scene;
      JournalStart& s = out.start;
      // The older magic has no file list, so its files stay empty and restoreFiles then changes
      // nothing.
      if (kind != kStart || !r.u32(magic) || (magic != kMagic && magic != kMagicNoFiles) || !r.u32(scene) ||
          scene > 100000 || !r.u64(s.random[0]) || !r.u64(s.random[1]) || !r.u64(s.random[2]) || !r.u64(s.random[3]) ||
          !r.f64(s.time) || !r.f64(s.unscaledTime) || !r.u64(s.frameCount) || !r.f32(s.timeScale) ||
          (magic == kMagic && !decodeFiles(r, s.files)) || !r.done()) {
        why = "no battle start at the beginning";
        return false;
      }
      s.scene = static_cast<std::int32_t>(scene);
      started = true;
    } else {
      JournalFrame f;
      // An idle record needs a frame before it to copy from; one directly after the start falls
      // through to the malformed case.
      if (kind == kIdleFrame && !out.frames.empty()) {
        // The previous frame's screen and pointer position, no input.
        f.screen = out.frames.back().screen;
        f.input.pointerPosition = out.frames.back().input.pointerPosition;
      }
      // Stores how many frames came before the marker: a resume after 120 frames is noted as 120.
      if (kind == kResume && r.done()) {
        out.resumes.push_back(out.frames.size());
      } else if (kind == kIdleFrame && !out.frames.empty() && r.f32(f.dt) && finite(f.dt) && f.dt >= 0 && f.dt <= 1 &&
                 r.done()) {
        out.frames.push_back(std::move(f));
      } else if (kind != kFrame || !decodeFrame(r, f)) {
        why = "a malformed frame record at byte " + std::to_string(pos);
        return false;
      } else {
        out.frames.push_back(std::move(f));
      }
    }
    pos += 8 + length;
    used = pos;
  }
  if (!started) {
    why = "no battle start at the beginning";
    return false;
  }
  return true;
}

}  // namespace kl::app::journal

namespace kl::app {

bool JournalWriter::begin(const JournalStart& start, std::string& error) {
  pending_.clear();
  // Makes the next frame a full record, not an idle one measured against another battle.
  last_.reset();
  const std::string record = journal::encodeStart(start);
  if (record.size() > journal::kMaxStartRecord + 8) {
    // The old journal goes too: it is of another battle.
    data_.remove(journal::kFileName, error);
    error = "the files the battle reads are too large to keep in its journal";
    return active_ = false;
  }
  active_ = data_.write(journal::kFileName, record, error);
  return active_;
}

bool JournalWriter::resume(std::string& error) {
  pending_.clear();
  last_.reset();
  active_ = false;
  // A journal without its start record could not be decoded, so nothing is appended when the file
  // is missing.
  if (!data_.exists(journal::kFileName)) {
    error = "the journal " + data_.path(journal::kFileName) + " is gone; the resumed battle cannot be recorded";
    return false;
  }
  active_ = data_.append(journal::kFileName, journal::encodeResume(), error);
  return active_;
}

// Only gathers the record in memory; it reaches the file with the next flush, and finish drops
// what is still waiting.
void JournalWriter::frame(const JournalFrame& frame) {
  if (!active_) return;
  pending_ += journal::encodeFrame(frame, last_ ? &*last_ : nullptr);
  last_ = frame;
}

bool JournalWriter::flush(std::string& error) {
  if (!active_ || pending_.empty()) return true;
  const bool ok = data_.append(journal::kFileName, pending_, error);
  pending_.clear();
  if (!ok) active_ = false;  // one diagnostic by the caller; the battle goes on unrecorded
  return ok;
}

void JournalWriter::finish() {
  if (!active_) return;
  active_ = false;
  pending_.clear();
  std::string error;
  if (!data_.remove(journal::kFileName, error)) diagnostic("journal: " + error);
}

JournalFound readJournal(DataDirectory& data, Journal& out) {
  const std::string name(journal::kFileName);
  if (!data.exists(name)) return JournalFound::None;
  std::string bytes, error, why;
  std::size_t used = 0;
  bool ok = data.read(name, bytes, error, journal::kMaxFile);
  if (!ok) why = error;
  if (ok) ok = journal::decode(bytes, out, why, used);
  // Cuts the file back to its whole records, because frames appended after a torn one would be
  // unreadable. A failed cut is only reported, and the decoded part is still used.
  if (ok && used < bytes.size() && !data.write(name, std::string_view(bytes).substr(0, used), error))
    diagnostic("journal: cannot drop the torn end of " + data.path(name) + ": " + error);
  if (ok) return JournalFound::Ok;
  std::string aside;
  for (int n = 1; n < 1000; ++n) {
    aside = name + ".damaged-" + std::to_string(n);
    if (!data.exists(aside)) break;
  }
  const bool kept = data.rename(name, aside, error);
  diagnostic("journal " + data.path(name) + " is damaged (" + why + "); the battle cannot be resumed" +
             (kept ? ", the file was kept as " + aside : ", and it could not be kept aside: " + error));
  out = Journal{};
  return JournalFound::Damaged;
}

}  // namespace kl::app

namespace kl::app {

// Only the first failure gets a message; later ones are dropped.
void BattleJournal::report(const std::string& what) {
  if (failed_) return;
  failed_ = true;
  diagnostic("journal: " + what);
}

void BattleJournal::restoreFiles(Scene& scene, const std::vector<JournalFile>& files) {
  // Only the files this scene's battle itself reads go back: a journal from elsewhere names
  // nothing else of the data directory.
  PlatformServices* services = engine_.module<PlatformServices>();
  std::vector<std::string> names = game::persistedFiles(scene);
  if (services) names.push_back(services->preferences().fileName());
  std::string error;
  for (const JournalFile& f : files) {
    if (std::find(names.begin(), names.end(), f.name) == names.end()) continue;
    const bool ok = f.present ? data_.write(f.name, f.bytes, error) : data_.remove(f.name, error);
    if (!ok) diagnostic("journal: cannot put back " + data_.path(f.name) + " as the battle found it: " + error);
  }
  // The preferences file may just have changed underneath, so the values in memory are read again.
  if (services && !files.empty()) services->preferences().reload();
}

void BattleJournal::sceneStarting(Scene& scene) {
  battleEnd_.watch(scene);
  // A replayed start returns before the recording part, so it does not begin a new journal over
  // the one being replayed.
  if (replaying_ && scene.buildIndex() == replaying_->scene) {
    restoreFiles(scene, replaying_->files);
    engine_.random().setState(replaying_->random);
    Time& t = engine_.time();
    t.time = replaying_->time;
    t.unscaledTime = replaying_->unscaledTime;
    t.frameCount = replaying_->frameCount;
    t.timeScale = replaying_->timeScale;
    // Cleared so that a later start of the same scene begins as a new battle.
    replaying_.reset();
    return;
  }
  if (!recording_ || scene.buildIndex() < 0) return;  // the run's end keeps an unfinished battle
  // Reaching scene 0 counts as leaving the battle, so its journal is dropped.
  if (scene.buildIndex() == 0) {
    writer_.finish();
    return;
  }
  offered_.reset();  // a new battle replaces the unfinished one
  JournalStart start;
  start.scene = scene.buildIndex();
  for (int i = 0; i < Random::kStateWords; ++i) start.random[i] = engine_.random().state()[i];
  const Time& t = engine_.time();
  start.time = t.time;
  start.unscaledTime = t.unscaledTime;
  start.frameCount = t.frameCount;
  start.timeScale = t.timeScale;
  // The files as the battle finds them (the leaving scene has saved, this one has read nothing).
  std::vector<std::string> names = game::persistedFiles(scene);
  if (PlatformServices* services = engine_.module<PlatformServices>())
    names.insert(names.begin(), services->preferences().fileName());
  std::string error;
  for (const std::string& name : names) {
    JournalFile f{name, data_.exists(name), {}};
    if (f.present && !data_.read(name, f.bytes, error, journal::kMaxStartRecord / 4)) continue;  // left as it is
    start.files.push_back(std::move(f));
  }
  if (!writer_.begin(start, error)) report(error + "; the battle is not recorded");
  // A negative value makes flushIfDue start its one-second interval at its first call.
  lastFlush_ = -1;
  unflushed_ = 0;
}

void BattleJournal::acceptResume() {
  if (resumable()) accepted_ = true;
}

void BattleJournal::declineResume() {
  if (!resumable()) return;
  offered_.reset();
  std::string error;
  if (!data_.remove(journal::kFileName, error)) diagnostic("journal: " + error);
  log("journal: the unfinished battle was discarded");
}

// The journal is copied out, and taken_ is what prevents a second delivery.
std::optional<Journal> BattleJournal::takeAccepted() {
  if (!accepted_ || taken_ || !offered_) return std::nullopt;
  taken_ = true;
  return offered_;
}

// Goes from replay to live play. A battle that the replay has already finished has nothing to
// continue, so its journal is removed; otherwise recording goes on in the same file.
void BattleJournal::handOver() {
  offered_.reset();
  accepted_ = taken_ = false;
  if (!recording_) return;
  if (game::battleFinished(engine_.scene())) {
    std::string error;
    if (!data_.remove(journal::kFileName, error)) diagnostic("journal: " + error);
    return;
  }
  std::string error;
  if (!writer_.resume(error)) report(error + "; the battle is no longer recorded");
  lastFlush_ = -1;
  unflushed_ = 0;
}

void BattleJournal::frame(float dt) {
  if (!writer_.active()) return;
  writer_.frame({dt, engine_.screen(), engine_.input()});
  ++unflushed_;
}

void BattleJournal::afterFrame() {
  if (writer_.active() && battleEnd_.reached()) writer_.finish();
}

// Writes when asked to, on a lost focus, after one second or once kFlushFrames frames wait. With
// 0.4 seconds gone and fewer frames than that, it returns and the buffer grows on.
void BattleJournal::flushIfDue(bool now) {
  if (!writer_.active()) return;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (lastFlush_ < 0) lastFlush_ = wall;
  // The engine counts focus losses, so a change since the last call means a new one; storing the
  // count keeps the same loss from flushing again.
  const bool focusLost = engine_.focusLosses() != focusLosses_;
  focusLosses_ = engine_.focusLosses();
  if (!now && !focusLost && wall - lastFlush_ < 1.0 && unflushed_ < kFlushFrames) return;
  lastFlush_ = wall;
  unflushed_ = 0;
  std::string error;
  if (!writer_.flush(error)) report(error + "; the battle is no longer recorded");
}

}  // namespace kl::app
