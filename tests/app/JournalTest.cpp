/*
 * Checks the battle journal, a file of one start record followed by frame and resume records, from
 * its byte format up to the files on disk. The first tests encode a fixed start and three frames
 * in memory, then decode them whole, cut short or damaged. The others go through JournalWriter and
 * readJournal in a temporary data directory. There begin writes the start, frame only collects,
 * flush appends, resume goes on with an existing file and finish removes it. A torn end is normal
 * and costs only the last record, while damage inside a whole record refuses the journal.
 */
#include "app/Journal.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataDirectory.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kl;
using namespace kl::app;

namespace {

// The first file's bytes end in a NUL and 0xff, so the explicit length of 12 (10 characters of
// text and these two) is needed to keep them. The second file is recorded as absent and so must
// carry no bytes.
JournalStart aStart() {
  JournalStart s;
  s.scene = 2;
  s.random[0] = 0x123456789abcdefull;
  s.random[3] = 42;
  s.time = 12.5;
  s.unscaledTime = 13.25;
  s.frameCount = 700;
  s.timeScale = 3;
  s.files = {{"prefs.json", true, std::string("{\"lng\": 1}\0\xff", 12)}, {"Progress_1.pso", false, ""}};
  return s;
}

// 1/60, 0.02 and 1/3 have no exact binary form, so comparing them for equality after decoding
// shows that a frame's time keeps its bits. The frames also cover no input, two touches at once,
// and a release with keys.
std::vector<JournalFrame> someFrames() {
  std::vector<JournalFrame> frames(3);
  frames[0].dt = 1.f / 60;
  frames[1].dt = 0.02f;
  frames[1].screen = {800, 480};
  frames[1].input.pointerHeld = frames[1].input.pointerPressed = true;
  frames[1].input.pointerPosition = {10.5f, -3.25f};
  frames[1].input.touches.push_back({0, {10.5f, -3.25f}, {0, 0}, Input::Touch::Phase::Began});
  frames[1].input.touches.push_back({3, {1, 2}, {0.5f, -0.5f}, Input::Touch::Phase::Moved});
  frames[2].dt = 1.f / 3;
  frames[2].input.pointerReleased = true;
  frames[2].input.keysPressed = {"Escape", "A"};
  frames[2].input.touches.push_back({0, {11, -3}, {0.5f, 0.25f}, Input::Touch::Phase::Ended});
  return frames;
}

// The comparisons are exact, floats included, since a replay needs the same input and not a close
// one. The ASSERT on the number of touches leaves this helper before the loop could index past the
// shorter list; the calling test goes on.
void expectSameFrame(const JournalFrame& a, const JournalFrame& b) {
  EXPECT_EQ(a.dt, b.dt);
  EXPECT_EQ(a.screen.width, b.screen.width);
  EXPECT_EQ(a.screen.height, b.screen.height);
  EXPECT_EQ(a.input.pointerHeld, b.input.pointerHeld);
  EXPECT_EQ(a.input.pointerPressed, b.input.pointerPressed);
  EXPECT_EQ(a.input.pointerReleased, b.input.pointerReleased);
  EXPECT_EQ(a.input.pointerPosition, b.input.pointerPosition);
  ASSERT_EQ(a.input.touches.size(), b.input.touches.size());
  for (std::size_t i = 0; i < a.input.touches.size(); ++i) {
    EXPECT_EQ(a.input.touches[i].fingerId, b.input.touches[i].fingerId);
    EXPECT_EQ(a.input.touches[i].position, b.input.touches[i].position);
    EXPECT_EQ(a.input.touches[i].deltaPosition, b.input.touches[i].deltaPosition);
    EXPECT_EQ(a.input.touches[i].phase, b.input.touches[i].phase);
  }
  EXPECT_EQ(a.input.keysPressed, b.input.keysPressed);
}

// With `boundaries` given, entry 0 is the end of the start record and entry i the end of the i-th
// frame, four entries in all. Each frame is encoded without its predecessor, so all of them are
// whole records.
std::string encoded(std::vector<std::size_t>* boundaries = nullptr) {
  std::string bytes = journal::encodeStart(aStart());
  if (boundaries) boundaries->push_back(bytes.size());
  for (const JournalFrame& f : someFrames()) {
    bytes += journal::encodeFrame(f);
    if (boundaries) boundaries->push_back(bytes.size());
  }
  return bytes;
}

TEST(Journal, StartAndFramesReadBackExactly) {
  Journal j;
  std::string why;
  std::size_t used = 0;
  const std::string bytes = encoded();
  ASSERT_TRUE(journal::decode(bytes, j, why, used)) << why;
  EXPECT_EQ(used, bytes.size());
  EXPECT_EQ(j.start.scene, 2);
  EXPECT_EQ(j.start.random[0], aStart().random[0]);
  EXPECT_EQ(j.start.random[3], 42u);
  EXPECT_EQ(j.start.time, 12.5);
  EXPECT_EQ(j.start.unscaledTime, 13.25);
  EXPECT_EQ(j.start.frameCount, 700u);
  EXPECT_EQ(j.start.timeScale, 3.f);
  EXPECT_EQ(j.start.files, aStart().files);
  EXPECT_TRUE(j.resumes.empty());
  const auto frames = someFrames();
  ASSERT_EQ(j.frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) expectSameFrame(j.frames[i], frames[i]);
}

// A kill while appending leaves any prefix of the file: each reads as the whole records in it.
TEST(Journal, EveryCutReadsAsTheWholeRecordsBeforeIt) {
  std::vector<std::size_t> boundaries;
  const std::string bytes = encoded(&boundaries);
  // The cuts start at the end of the start record, the shortest prefix that still decodes.
  for (std::size_t cut = boundaries[0]; cut <= bytes.size(); ++cut) {
    Journal j;
    std::string why;
    std::size_t used = 0;
    ASSERT_TRUE(journal::decode(std::string_view(bytes).substr(0, cut), j, why, used))
        << "cut at " << cut << ": " << why;
    // Counts the frames that end at or before the cut. A cut exactly at boundaries[1] gives 1, and
    // one byte less gives 0, with `used` back at boundaries[0].
    std::size_t whole = 0;
    while (whole + 1 < boundaries.size() && boundaries[whole + 1] <= cut) ++whole;
    EXPECT_EQ(j.frames.size(), whole) << "cut at " << cut;
    EXPECT_EQ(used, boundaries[whole]) << "cut at " << cut;
  }
  // Without its start the journal is no battle.
  Journal j;
  std::string why;
  std::size_t used = 0;
  EXPECT_FALSE(journal::decode(std::string_view(bytes).substr(0, boundaries[0] - 1), j, why, used));
}

// Unlike a cut, a changed byte in a complete record must fail the whole decode and give a reason.
// A damaged length is the delicate case: it must not pass for a record cut short by a kill, which
// would silently drop the frames behind it.
TEST(Journal, DamageInsideAWholeRecordIsRefused) {
  std::vector<std::size_t> boundaries;
  const std::string bytes = encoded(&boundaries);
  struct Case {
    const char* what;
    std::size_t at;
  } cases[] = {{"the start's payload", 12},
               {"a frame's checksum", boundaries[1] + 5},
               {"a frame's payload", boundaries[2] + 20},
               {"a length", boundaries[0] + 3}};
  for (const Case& c : cases) {
    std::string damaged = bytes;
    // XOR with a non-zero value changes the byte whatever it held, so no case can leave the
    // journal intact by chance.
    damaged[c.at] = static_cast<char>(damaged[c.at] ^ 0x41);
    Journal j;
    std::string why;
    std::size_t used = 0;
    EXPECT_FALSE(journal::decode(damaged, j, why, used)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

// Most frames of a battle carry no input: after a frame on the same screen and pointer position
// they are a short record of their time, and read back as the frame they were.
TEST(Journal, FramesWithoutInputAreShortAndReadBackAsTheyWere) {
  test::TempDir dir;
  std::string error;
  auto data = DataDirectory::open(dir.str(), error);
  ASSERT_TRUE(data) << error;
  std::vector<JournalFrame> frames(6);
  for (JournalFrame& f : frames) {
    f.dt = 0.02f;
    f.screen = {800, 480};
    f.input.pointerPosition = {5, 7};
  }
  // Frame 1 follows with the pointer no longer held and is still short: only the screen and the
  // pointer position must match the frame before. Its own time is stored, so frame 2 with 0.25
  // stays short too.
  frames[0].input.pointerHeld = frames[0].input.pointerPressed = true;  // a press, then idle frames
  frames[2].dt = 0.25f;
  frames[3].input.pointerPosition = frames[4].input.pointerPosition = {5, 8};  // the mouse moved: a whole record
  frames[5].screen = {480, 800};                                               // turned: a whole record
  JournalWriter w(*data);
  ASSERT_TRUE(w.begin(aStart(), error)) << error;
  for (const JournalFrame& f : frames) w.frame(f);
  ASSERT_TRUE(w.flush(error)) << error;
  Journal j;
  ASSERT_EQ(readJournal(*data, j), JournalFound::Ok);
  ASSERT_EQ(j.frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) expectSameFrame(j.frames[i], frames[i]);
  std::string bytes;
  ASSERT_TRUE(data->read(journal::kFileName, bytes, error));
  // Frames 0, 3 and 5 are whole records, and without touches or keys they have one size. Frames 1,
  // 2 and 4 are short ones, which gives the 3 + 3 in the expected file size below.
  const std::size_t whole = journal::encodeFrame(frames[0]).size(),
                    idle = journal::encodeFrame(frames[1], &frames[0]).size();
  EXPECT_EQ(idle, 13u);
  EXPECT_EQ(bytes.size(), journal::encodeStart(aStart()).size() + 3 * whole + 3 * idle);
  // A short record needs a frame before it.
  Journal k;
  std::string why;
  std::size_t used = 0;
  // The short record directly follows the start, so there is no frame to take the screen and
  // pointer position from.
  EXPECT_FALSE(
      journal::decode(journal::encodeStart(aStart()) + journal::encodeFrame(frames[1], &frames[0]), k, why, used));
}

// The start's copies of the battle's files name files of the data directory, each once; the
// writer of a corrupt or hostile journal can make a replay put back nothing else.
TEST(Journal, AStartWhoseFilesAreNoPlainNamesIsRefused) {
  const JournalFile prefs{"prefs.json", true, "{}"};
  struct Case {
    const char* what;
    std::vector<JournalFile> files;
  } cases[] = {{"a parent", {{"../prefs.json", true, "{}"}}},
               {"a folder", {{"a/prefs.json", true, "{}"}}},
               {"no name", {{"", true, "{}"}}},
               {"the folder itself", {{".", false, ""}}},
               {"a name twice", {prefs, prefs}},
               {"bytes of an absent file", {{"prefs.json", false, "{}"}}}};
  for (const Case& c : cases) {
    JournalStart start = aStart();
    start.files = c.files;
    Journal j;
    std::string why;
    std::size_t used = 0;
    // encodeStart writes these names without complaint and with a matching checksum, so it is
    // decode that must check the contents of an undamaged record.
    EXPECT_FALSE(journal::decode(journal::encodeStart(start), j, why, used)) << c.what;
    EXPECT_EQ(why, "no battle start at the beginning") << c.what;
  }
}

// A resumed battle goes on in the same file: a resume record, then its frames. Reading gives the
// frame count before each hand-over, also two in a row.
TEST(Journal, AResumedBattleGoesOnInTheSameFileAfterAResumeRecord) {
  test::TempDir dir;
  std::string error;
  auto data = DataDirectory::open(dir.str(), error);
  ASSERT_TRUE(data) << error;
  const std::vector<JournalFrame> frames = someFrames();
  {
    JournalWriter w(*data);
    ASSERT_TRUE(w.begin(aStart(), error)) << error;
    w.frame(frames[0]);
    w.frame(frames[1]);
    ASSERT_TRUE(w.flush(error)) << error;
  }
  {
    // This writer adds no frame and calls no flush, yet its resume record must be in the file
    // afterwards.
    JournalWriter w(*data);  // the game started again and resumed
    ASSERT_TRUE(w.resume(error)) << error;
  }
  JournalWriter w(*data);  // and again, killed before a frame was written
  ASSERT_TRUE(w.resume(error)) << error;
  w.frame(frames[2]);
  ASSERT_TRUE(w.flush(error)) << error;
  Journal j;
  ASSERT_EQ(readJournal(*data, j), JournalFound::Ok);
  ASSERT_EQ(j.frames.size(), 3u);
  expectSameFrame(j.frames[2], frames[2]);
  // Two frames were written before the first resume and none between the two, so both hand-overs
  // stand at 2. The frame written after them is the third.
  EXPECT_EQ(j.resumes, (std::vector<std::size_t>{2, 2}));
  EXPECT_EQ(j.start.files, aStart().files);
  // The journal is gone (discarded meanwhile): nothing to go on with, and no file made.
  w.finish();
  JournalWriter late(*data);
  EXPECT_FALSE(late.resume(error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(data->exists(journal::kFileName));
}

TEST(Journal, AnyBytesDecodeOrAreRefusedWithoutHarm) {
  // The fixed seed makes every run try the same bytes, so a failing round can be repeated.
  Random random(11);
  const std::string good = encoded();
  for (int round = 0; round < 2000; ++round) {
    // Even rounds use short strings of random bytes. Odd rounds take a good journal and replace
    // about one byte in forty, which gets further into the decoder than noise does.
    std::string bytes = round % 2 ? good : std::string(static_cast<std::size_t>(random.range(0, 200)), '\0');
    for (char& c : bytes)
      if (round % 2 == 0 || random.range(0, 40) == 0) c = static_cast<char>(random.range(0, 256));
    Journal j;
    std::string why;
    std::size_t used = 0;
    // Either answer is accepted. What counts is that decoding returns, and that on success it
    // claims no more bytes than it was given.
    if (journal::decode(bytes, j, why, used)) {
      EXPECT_LE(used, bytes.size());
    }
  }
}

TEST(Journal, WriterAppendsOnFlushAndFinishRemovesTheFile) {
  test::TempDir dir;
  std::string error;
  auto data = DataDirectory::open(dir.str(), error);
  ASSERT_TRUE(data) << error;
  JournalWriter w(*data);
  ASSERT_TRUE(w.begin(aStart(), error)) << error;
  for (const JournalFrame& f : someFrames()) w.frame(f);
  Journal j;
  // The journal is already readable here because begin has put the start record on disk; only the
  // frames wait for flush.
  ASSERT_EQ(readJournal(*data, j), JournalFound::Ok);
  EXPECT_EQ(j.frames.size(), 0u);  // nothing before the flush
  ASSERT_TRUE(w.flush(error)) << error;
  ASSERT_EQ(readJournal(*data, j), JournalFound::Ok);
  EXPECT_EQ(j.frames.size(), 3u);
  w.finish();
  EXPECT_FALSE(data->exists(journal::kFileName));
  EXPECT_EQ(readJournal(*data, j), JournalFound::None);
}

TEST(Journal, ReadingDropsATornTailSoLaterFramesFollowWholeOnes) {
  test::TempDir dir;
  std::string error;
  auto data = DataDirectory::open(dir.str(), error);
  ASSERT_TRUE(data);
  const std::string bytes = encoded();
  // Three bytes are missing from the last frame's record, as after a kill in the middle of an
  // append.
  ASSERT_TRUE(data->write(journal::kFileName, bytes.substr(0, bytes.size() - 3), error));
  Journal j;
  ASSERT_EQ(readJournal(*data, j), JournalFound::Ok);
  EXPECT_EQ(j.frames.size(), 2u);
  // The read above must have cut the file back to two whole frames. Otherwise this record would
  // land behind the torn one and its first bytes would be taken for the missing three.
  ASSERT_TRUE(data->append(journal::kFileName, journal::encodeFrame(someFrames()[2]), error));
  ASSERT_EQ(readJournal(*data, j), JournalFound::Ok);
  // Three and not five: each read replaces the frames that `j` held from the one before.
  ASSERT_EQ(j.frames.size(), 3u);
  expectSameFrame(j.frames[2], someFrames()[2]);
}

TEST(Journal, ADamagedFileIsKeptAsideWithOneDiagnostic) {
  test::TempDir dir;
  std::string error;
  auto data = DataDirectory::open(dir.str(), error);
  ASSERT_TRUE(data);
  std::string bytes = encoded();
  // Byte 20 lies within the start record, so this is damage and not a torn end.
  bytes[20] = static_cast<char>(bytes[20] ^ 1);
  ASSERT_TRUE(data->write(journal::kFileName, bytes, error));
  // The first name for a kept file is taken, so the damaged journal must go to the next number and
  // leave the older one alone.
  ASSERT_TRUE(data->write("battle.journal.damaged-1", "older", error));
  DiagnosticCapture diagnostics;
  diagnostics.setQuiet(true);
  Journal j;
  EXPECT_EQ(readJournal(*data, j), JournalFound::Damaged);
  ASSERT_EQ(diagnostics.lines().size(), 1u);
  EXPECT_NE(diagnostics.lines()[0].find("battle.journal.damaged-2"), std::string::npos) << diagnostics.lines()[0];
  EXPECT_FALSE(data->exists(journal::kFileName));
  std::string kept;
  ASSERT_TRUE(data->read("battle.journal.damaged-2", kept, error));
  EXPECT_EQ(kept, bytes);
  // The damaged file was moved away, so a second read finds no journal and does not report the
  // same damage again.
  EXPECT_EQ(readJournal(*data, j), JournalFound::None);
}

}  // namespace
