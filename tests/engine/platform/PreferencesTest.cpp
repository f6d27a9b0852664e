/*
 * Checks that Preferences keeps typed values in prefs.json inside a DataDirectory and copes with
 * bad files and failed saves. Constructing a store loads the file, and each set or delete saves at
 * once, so a second store over the same directory stands for the next run of the program. Tests
 * prepare or inspect the file directly with spit and slurp, and use DiagnosticCapture to count the
 * lines logged. The capture has to exist before the action whose lines are counted.
 */
#include "engine/platform/Preferences.h"

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace kl {
namespace {

/// A file in the test's temporary directory.
std::string in(const test::TempDir& dir, const std::string& name) { return (dir.path() / name).string(); }

using test::TempDir;

// Reads in binary mode so that contents can be compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the file directly, without going through DataDirectory. The temporary stream is
// destroyed at the end of the statement, so the text is flushed and the file closed before the
// next line runs.
void spit(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Gives each test an empty directory and an opened DataDirectory. The tests build their own stores
// from it, often several over the same directory.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    dir = DataDirectory::open(tmp.str(), error);
    // A fatal failure here keeps the test body from running, so the tests can use dir without
    // checking it.
    ASSERT_TRUE(dir) << error;
  }
  std::vector<std::string> filesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tmp.str())) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to be comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Declared before dir, so it is destroyed after it and the directory outlasts the object that
  // works in it.
  TempDir tmp;
  std::unique_ptr<DataDirectory> dir;
};

TEST_F(PreferencesTest, MissingKeysReadAsDefaults) {
  DiagnosticCapture diagnostics;
  Preferences prefs(*dir);
  EXPECT_EQ(prefs.getInt("quality", 1), 1);
  EXPECT_FLOAT_EQ(prefs.getFloat("sfxValue", -10.f), -10.f);
  EXPECT_EQ(prefs.getString("name", "none"), "none");
  EXPECT_FALSE(prefs.hasKey("quality"));
  EXPECT_TRUE(diagnostics.lines().empty()) << "a first run is not a problem";
  EXPECT_FALSE(dir->exists("prefs.json")) << "reading alone writes nothing";
}

TEST_F(PreferencesTest, ValuesSurviveARestart) {
  {
    // The scope destroys this store before the next one loads, so the values can only come back
    // through the file.
    Preferences prefs(*dir);
    EXPECT_TRUE(prefs.setInt("diamond", 120));
    EXPECT_TRUE(prefs.setInt("lng", -3));
    EXPECT_TRUE(prefs.setFloat("sfxValue", -29.5f));
    EXPECT_TRUE(prefs.setFloat("mscValue", -80.f));
    EXPECT_TRUE(prefs.setFloat("tiny", 0.1f));
    EXPECT_TRUE(prefs.setFloat("smallest", 1.17549435e-38f));
    EXPECT_TRUE(prefs.setFloat("third", 1.f / 3.f));
    EXPECT_TRUE(prefs.setFloat("largest", std::numeric_limits<float>::max()));
    EXPECT_TRUE(prefs.setFloat("lowest", std::numeric_limits<float>::lowest()));
    EXPECT_TRUE(prefs.setFloat("denormal", std::numeric_limits<float>::denorm_min()));
    EXPECT_TRUE(prefs.setString("player", "Ayşe \"the\" builder"));
    EXPECT_TRUE(prefs.setInt("help1", 1));
    // The key was saved by the line before, so the removal has to reach the file too, or the next
    // store would find it again.
    EXPECT_TRUE(prefs.deleteKey("help1"));
  }
  // A new store over the same directory is what the next run of the process sees.
  DiagnosticCapture diagnostics;
  Preferences again(*dir);
  EXPECT_EQ(again.getInt("diamond"), 120);
  EXPECT_EQ(again.getInt("lng"), -3);
  EXPECT_EQ(again.getFloat("sfxValue"), -29.5f);
  EXPECT_EQ(again.getFloat("mscValue"), -80.f) << "a whole-number float stays a float";
  EXPECT_EQ(again.getFloat("tiny"), 0.1f);
  EXPECT_EQ(again.getFloat("smallest"), 1.17549435e-38f) << "the shortest form of a tiny float reads back exactly";
  EXPECT_EQ(again.getFloat("third"), 1.f / 3.f);
  EXPECT_EQ(again.getFloat("largest"), std::numeric_limits<float>::max())
      << "its shortest form is above it as a double";
  EXPECT_EQ(again.getFloat("lowest"), std::numeric_limits<float>::lowest());
  EXPECT_EQ(again.getFloat("denormal"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(again.getString("player"), "Ayşe \"the\" builder");
  EXPECT_FALSE(again.hasKey("help1"));
  EXPECT_TRUE(diagnostics.lines().empty());
  EXPECT_NE(slurp(in(tmp, "prefs.json")).find("\"tiny\": 0.1"), std::string::npos)
      << "floats are written in their shortest form: " << slurp(in(tmp, "prefs.json"));

  // Clearing empties the stored values but leaves prefs.json in place, as the list of files below
  // shows.
  EXPECT_TRUE(again.deleteAll());
  EXPECT_FALSE(Preferences(*dir).hasKey("diamond"));
  EXPECT_EQ(filesInDir(), (std::vector<std::string>{"prefs.json"}));
}

TEST_F(PreferencesTest, AKeyHoldsOneKindAtATime) {
  // A set replaces both the value and its kind. Reads convert in one direction only: an int can be
  // read as a float, but a float read as an int gives the default, even though 2.5 could be cut to
  // 2.
  Preferences prefs(*dir);
  prefs.setFloat("v", 2.5f);
  EXPECT_EQ(prefs.getInt("v", 7), 7) << "an int read of a float key gives the default";
  EXPECT_EQ(prefs.getString("v", "d"), "d");
  prefs.setInt("v", 4);
  EXPECT_EQ(prefs.getFloat("v", 0.f), 4.f) << "a float read accepts an int";
  EXPECT_EQ(prefs.getInt("v"), 4);
  prefs.setString("v", "x");
  EXPECT_EQ(prefs.getInt("v", -1), -1);
  EXPECT_EQ(Preferences(*dir).getString("v"), "x");
}

TEST_F(PreferencesTest, NonFiniteFloatsAreRefused) {
  DiagnosticCapture diagnostics;
  Preferences prefs(*dir);
  // A valid value goes in first, to show that a refused set leaves it untouched. Each of the two
  // refusals logs its own line.
  prefs.setFloat("v", 1.f);
  EXPECT_FALSE(prefs.setFloat("v", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(prefs.setFloat("v", std::numeric_limits<float>::infinity()));
  EXPECT_EQ(prefs.getFloat("v"), 1.f);
  EXPECT_EQ(diagnostics.lines().size(), 2u);
}

TEST_F(PreferencesTest, DamagedFilesReadAsDefaultsAndAreKeptAside) {
  // The brackets balance, so the nesting depth is the only thing wrong with this text.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  const std::string good = "{\"diamond\": 50, \"sfxValue\": -12.5}";
  // Well-formed JSON with 80,001 members, the last being a usable "diamond". It is refused for its
  // size alone.
  std::string many = "{";
  for (int i = 0; i < 80000; ++i) many += "\"k" + std::to_string(i) + "\": 1, ";
  many += "\"diamond\": 50}";
  struct Case {
    const char* what;
    std::string text;
  };
  // Damage rejects the whole file, not just the bad part. The truncated case keeps 17 of 34
  // characters, which still include the complete pair "diamond": 50, and yet the read has to give
  // -1. The oversized case exceeds kMaxBytes by the 11 characters around its padding.
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"not JSON", "diamond=50"},
      {"an array at the top", "[1, 2]"},
      {"a number at the top", "50"},
      {"nested 100000 deep", deep},
      {"deep inside a key", "{\"diamond\": 5, \"x\": " + deep + "}"},
      {"bigger than the limit", "{\"pad\": \"" + std::string(Preferences::kMaxBytes, 'x') + "\"}"},
      {"invalid UTF-8", "{\"name\": \"\xff\xfe\"}"},
      {"a number too large for a double", "{\"diamond\": 5, \"x\": 1e400}"},
      {"80,000 values", many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty directory, so that the copy kept aside is numbered 1 every
    // time.
    std::filesystem::remove_all(tmp.str());
    std::filesystem::create_directory(tmp.str());
    spit(in(tmp, "prefs.json"), c.text);
    DiagnosticCapture diagnostics;
    Preferences prefs(*dir);
    EXPECT_EQ(prefs.getInt("diamond", -1), -1);
    ASSERT_EQ(diagnostics.lines().size(), 1u);
    EXPECT_NE(diagnostics.lines()[0].find("damaged"), std::string::npos) << diagnostics.lines()[0];
    EXPECT_NE(diagnostics.lines()[0].find("prefs.json.damaged-1"), std::string::npos) << diagnostics.lines()[0];
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"prefs.json.damaged-1"}));
    EXPECT_EQ(slurp(in(tmp, "prefs.json.damaged-1")), c.text) << "kept byte for byte";
    // The store keeps working, and the next change writes a good file again.
    EXPECT_TRUE(prefs.setInt("diamond", 3));
    // Read through a new store, which shows that the file just written loads properly.
    EXPECT_EQ(Preferences(*dir).getInt("diamond"), 3);
  }
}

TEST_F(PreferencesTest, SecondDamagedFileDoesNotOverwriteTheFirst) {
  spit(in(tmp, "prefs.json"), "{broken");
  { Preferences prefs(*dir); }
  // Constructing the store above was enough to move the first bad file aside, without any get or
  // set. That frees the name prefs.json for this second one.
  spit(in(tmp, "prefs.json"), "{broken again");
  DiagnosticCapture diagnostics;
  Preferences prefs(*dir);
  EXPECT_EQ(filesInDir(), (std::vector<std::string>{"prefs.json.damaged-1", "prefs.json.damaged-2"}));
  EXPECT_EQ(slurp(in(tmp, "prefs.json.damaged-1")), "{broken");
}

TEST_F(PreferencesTest, KeptCopiesAreNeverOverwrittenHoweverManyThereAre) {
  // Takes the numbers 1 to 1000, each file holding its own number so that an overwritten copy
  // would show. With 1001 taken by a directory, the first free number is 1002, and the search must
  // neither stop early nor reuse a name.
  for (int n = 1; n <= 1000; ++n) spit(in(tmp, "prefs.json.damaged-" + std::to_string(n)), std::to_string(n));
  std::filesystem::create_directory(in(tmp, "prefs.json.damaged-1001"));  // not a file, but taken
  spit(in(tmp, "prefs.json"), "{broken");
  DiagnosticCapture diagnostics;
  Preferences prefs(*dir);
  EXPECT_EQ(slurp(in(tmp, "prefs.json.damaged-1002")), "{broken");
  for (int n : {1, 999, 1000}) EXPECT_EQ(slurp(in(tmp, "prefs.json.damaged-" + std::to_string(n))), std::to_string(n));
}

// A full disk or a directory in the file's place fails every save: one line says so, not one per
// change, and one more says when saving works again (a later failure is reported afresh).
TEST_F(PreferencesTest, RepeatedSaveFailuresAreReportedOnceUntilASaveWorks) {
  Preferences prefs(*dir);
  // A directory under the file's name makes every save fail. It is created after the store has
  // loaded, so loading plays no part in the lines counted.
  std::filesystem::create_directory(in(tmp, "prefs.json"));
  DiagnosticCapture diagnostics;
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(prefs.setInt("diamond", i));
  ASSERT_EQ(diagnostics.lines().size(), 1u);
  EXPECT_NE(diagnostics.lines()[0].find("not saved"), std::string::npos) << diagnostics.lines()[0];
  std::filesystem::remove(in(tmp, "prefs.json"));
  EXPECT_TRUE(prefs.setInt("diamond", 500));
  ASSERT_EQ(diagnostics.lines().size(), 2u);
  EXPECT_NE(diagnostics.lines()[1].find("saved again"), std::string::npos) << diagnostics.lines()[1];
  EXPECT_EQ(Preferences(*dir).getInt("diamond"), 500) << "the value held in memory reached the file";
  std::filesystem::remove(in(tmp, "prefs.json"));
  std::filesystem::create_directory(in(tmp, "prefs.json"));
  // The successful save ended the first run of failures, so this failure is reported again and the
  // next one is not: two lines before, three after.
  EXPECT_FALSE(prefs.setInt("diamond", 501));
  EXPECT_FALSE(prefs.setInt("diamond", 502));
  EXPECT_EQ(diagnostics.lines().size(), 3u);
}

TEST_F(PreferencesTest, ValuesOfTheWrongTypeAreIgnoredKeyByKey) {
  // The file is sound JSON, so only the single values are judged. 3000000000 is beyond the largest
  // 32-bit int, 2147483647. 3.4028236e38 lies just past the point, about 3.40282357e38, up to
  // which a number still rounds to the largest float, whereas that float's own short form,
  // 3.4028235e38, lies below it and has to load.
  spit(in(tmp, "prefs.json"),
       R"({"diamond": 7, "quality": true, "lng": null, "help1": [1], "help2": {"a": 1},
           "big": 3000000000, "small": -3000000000, "sfxValue": -10, "mscValue": 1e300, "edge": 3.4028236e38,
           "name": "ok"})");
  DiagnosticCapture diagnostics;
  Preferences prefs(*dir);
  EXPECT_EQ(prefs.getInt("diamond"), 7);
  EXPECT_EQ(prefs.getFloat("sfxValue"), -10.f) << "an integer is a fine float";
  EXPECT_EQ(prefs.getString("name"), "ok");
  for (const char* bad : {"quality", "lng", "help1", "help2", "big", "small", "mscValue", "edge"}) {
    EXPECT_FALSE(prefs.hasKey(bad)) << bad;
  }
  EXPECT_EQ(prefs.getInt("quality", 1), 1);
  // One line for each of the eight keys in the loop above.
  EXPECT_EQ(diagnostics.lines().size(), 8u);
  EXPECT_TRUE(dir->exists("prefs.json")) << "a file with bad values is not damaged";
}

TEST_F(PreferencesTest, AnInterruptedWriteLeavesTheOldFile) {
  Preferences prefs(*dir);
  prefs.setInt("diamond", 10);
  // Returns true for any name, so every write stops before its rename until the hook is taken out.
  dir->setFaultBeforeRename([](std::string_view) { return true; });
  DiagnosticCapture diagnostics;
  EXPECT_FALSE(prefs.setInt("diamond", 20));
  EXPECT_EQ(prefs.getInt("diamond"), 20) << "held in memory";
  EXPECT_EQ(diagnostics.lines().size(), 1u);
  dir->setFaultBeforeRename(nullptr);
  // This store loads while the capture is still active, so the count checked next also covers
  // anything it would have logged.
  EXPECT_EQ(Preferences(*dir).getInt("diamond"), 10) << "the next run sees the last whole file";
  EXPECT_TRUE(diagnostics.lines().size() == 1u) << "the stale temporary file is no damage";
}

TEST_F(PreferencesTest, WriteFailureIsReportedNotFatal) {
  Preferences prefs(*dir);
  std::filesystem::remove_all(tmp.str());  // the directory vanished under the game
  DiagnosticCapture diagnostics;
  // The set returns false because the save failed, but the new value still counts for this run, as
  // the read below shows.
  EXPECT_FALSE(prefs.setInt("diamond", 1));
  EXPECT_EQ(prefs.getInt("diamond"), 1);
  ASSERT_EQ(diagnostics.lines().size(), 1u);
  EXPECT_NE(diagnostics.lines()[0].find("not saved"), std::string::npos);
}

// Kills a writer process at random moments. Whatever the moment, the file must parse and hold
// one of the generations the writer wrote in full, never a mix or a prefix.
TEST_F(PreferencesTest, KillingAWriterNeverLeavesAPartialFile) {
  const std::string pad(200000, 'p');  // makes every write long enough to be caught in the middle
  {
    // Writes a complete generation 0 before the first fork, so a child killed before its first
    // save still leaves a whole file to check.
    Preferences prefs(*dir);
    prefs.setString("pad", pad);
    prefs.setInt("gen", 0);
  }
  // The fixed seed repeats the same series of delays in each run, though where a kill lands still
  // depends on scheduling.
  std::mt19937 rng(12345);
  int lastGen = 0;
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must never get past this block, or it would go on running the test as a second
    // process. The loop has no exit, and the kill ends it.
    if (child == 0) {
      Preferences prefs(*dir);
      // Continues from the generation found in the file, so the numbers keep rising from round to
      // round.
      for (int gen = prefs.getInt("gen") + 1;; ++gen) prefs.setInt("gen", gen);
    }
    ::usleep(std::uniform_int_distribution<int>(0, 4000)(rng));
    ::kill(child, SIGKILL);
    // The child has to be gone before the file is read, or it could still replace it between the
    // checks.
    int status = 0;
    ::waitpid(child, &status, 0);

    const std::string text = slurp(in(tmp, "prefs.json"));
    // The last argument turns exceptions off, so a partial file comes back as a discarded value
    // that the assertion can report with its round.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << "round " << round << ": partial file of " << text.size();
    // The padding never changes, so finding all 200,000 characters shows that nothing was cut off.
    ASSERT_EQ(doc.value("pad", std::string()), pad);
    const int gen = doc.value("gen", -1);
    // Equal is allowed, since a short delay can kill the child before it completes any save. A
    // lower number would mean that a finished save was lost, and a missing key reads as -1 and
    // fails too.
    EXPECT_GE(gen, lastGen) << "round " << round;
    lastGen = gen;
  }
  DiagnosticCapture diagnostics;
  // The store itself has to accept what the last kill left behind, without logging anything.
  Preferences after(*dir);
  EXPECT_EQ(after.getInt("gen", -1), lastGen);
  EXPECT_TRUE(diagnostics.lines().empty());
}

}  // namespace
}  // namespace kl
