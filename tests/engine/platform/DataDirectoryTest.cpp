/*
 * Drives DataDirectory against real files under a fresh TempDir per test, so no state passes from
 * one test to another. Opening yields something that tests as false on failure, and the reason
 * comes back through the error string that the caller passes in. Several tests look for fragments
 * of that string, so a reworded message can break them. The later tests install the two hooks, the
 * fault before a write's rename and the change listener, to check that a failed write leaves the
 * old content and reports no change.
 */
#include "engine/platform/DataDirectory.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace kl {
namespace {

/// A file in the test's temporary directory.
std::string in(const test::TempDir& dir, const std::string& name) { return (dir.path() / name).string(); }

using test::TempDir;

TEST(DataDirectory, CreatesMissingDirectoriesAndRoundTripsFiles) {
  TempDir tmp;
  std::string error;
  // None of a, b and data exists yet, so opening has to create the parents as well as the last
  // directory.
  auto dir = DataDirectory::open(in(tmp, "a/b/data"), error);
  ASSERT_TRUE(dir) << error;
  EXPECT_TRUE(std::filesystem::is_directory(in(tmp, "a/b/data")));

  EXPECT_FALSE(dir->exists("save_0.pso"));
  ASSERT_TRUE(dir->write("save_0.pso", "first", error)) << error;
  // Writing replaces the whole content: the read below gives "second", not "firstsecond".
  ASSERT_TRUE(dir->write("save_0.pso", "second", error)) << error;
  std::string text;
  ASSERT_TRUE(dir->read("save_0.pso", text, error)) << error;
  EXPECT_EQ(text, "second");
  EXPECT_TRUE(dir->exists("save_0.pso"));

  ASSERT_TRUE(dir->remove("save_0.pso", error));
  EXPECT_FALSE(dir->exists("save_0.pso"));
  EXPECT_TRUE(dir->remove("save_0.pso", error)) << "removing a missing file is not an error";
  EXPECT_FALSE(dir->read("save_0.pso", text, error));
  EXPECT_NE(error.find("save_0.pso"), std::string::npos) << error;
  // Nothing but what was asked for is left in the directory (no temporary or probe files).
  EXPECT_TRUE(std::filesystem::is_empty(in(tmp, "a/b/data")));
}

TEST(DataDirectory, UnusablePathIsAClearError) {
  TempDir tmp;
  // A regular file stands where a directory is wanted. Opening it fails, and so does opening a
  // path below it, since a plain file cannot have children.
  std::ofstream(in(tmp, "plain")) << "x";
  std::string error;
  EXPECT_FALSE(DataDirectory::open(in(tmp, "plain"), error));
  EXPECT_NE(error.find(in(tmp, "plain")), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(DataDirectory::open(in(tmp, "plain/sub"), error));
  EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
  EXPECT_FALSE(DataDirectory::open("", error));
}

TEST(DataDirectory, ReadOnlyDirectoryIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes through permission bits";
  TempDir tmp;
  // The directory exists before the call, so the refusal has to come from the check for writing
  // and not from a failed creation.
  std::filesystem::create_directory(in(tmp, "ro"));
  ::chmod(in(tmp, "ro").c_str(), 0500);
  std::string error;
  EXPECT_FALSE(DataDirectory::open(in(tmp, "ro"), error));
  EXPECT_NE(error.find("not writable"), std::string::npos) << error;
  ::chmod(in(tmp, "ro").c_str(), 0700);
}

TEST(DataDirectory, NamesCannotLeaveTheDirectory) {
  TempDir tmp;
  std::string error;
  auto dir = DataDirectory::open(in(tmp, "data"), error);
  ASSERT_TRUE(dir);
  // This file lies beside data, so "../outside" and "a/../../outside" would both resolve to it
  // from there. Its content is compared after the loop to show that no write or remove got
  // through.
  std::ofstream(in(tmp, "outside")) << "secret";
  for (const char* bad : {"", ".", "..", "../outside", "/etc/passwd", "sub/file", "..\\outside", "a/../../outside"}) {
    SCOPED_TRACE(bad);
    // checkName answers with the complaint, and an empty string means the name is accepted.
    EXPECT_FALSE(DataDirectory::checkName(bad).empty());
    std::string text;
    // Cleared so that the text checked after the read comes from that read and not from the name
    // before.
    error.clear();
    EXPECT_FALSE(dir->read(bad, text, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(dir->write(bad, "x", error));
    EXPECT_FALSE(dir->remove(bad, error));
    EXPECT_FALSE(dir->exists(bad));
  }
  std::string text;
  std::ifstream(in(tmp, "outside")) >> text;
  EXPECT_EQ(text, "secret");
  // Dots alone do not rule a name out: one in front or two inside a longer name pass, while "."
  // and ".." as whole names are refused above.
  for (const char* good : {"prefs.json", "Persister_0.pso", ".hidden", "a..b"})
    EXPECT_EQ(DataDirectory::checkName(good), "") << good;
}

TEST(DataDirectory, ReadRefusesFilesOverTheLimit) {
  TempDir tmp;
  std::string error;
  auto dir = DataDirectory::open(tmp.str(), error);
  // Exactly 100 bytes against limits of 99 and 100 shows that the limit is inclusive.
  ASSERT_TRUE(dir->write("big", std::string(100, 'x'), error));
  std::string text;
  EXPECT_FALSE(dir->read("big", text, error, 99));
  EXPECT_NE(error.find("more than the 99"), std::string::npos) << error;
  EXPECT_TRUE(dir->read("big", text, error, 100));
}

TEST(DataDirectory, FaultBeforeRenameKeepsTheOldContent) {
  TempDir tmp;
  std::string error;
  auto dir = DataDirectory::open(tmp.str(), error);
  ASSERT_TRUE(dir->write("f", "old", error));
  // While the hook returns true for a name, a write to it fails just before the rename. The old
  // content is still there because only the rename puts the new bytes in its place.
  dir->setFaultBeforeRename([](std::string_view name) { return name == "f"; });
  EXPECT_FALSE(dir->write("f", "new", error));
  EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
  std::string text;
  ASSERT_TRUE(dir->read("f", text, error));
  EXPECT_EQ(text, "old");
  dir->setFaultBeforeRename(nullptr);
  ASSERT_TRUE(dir->write("f", "new", error)) << "a left-over temporary file does not block writes";
  ASSERT_TRUE(dir->read("f", text, error));
  EXPECT_EQ(text, "new");
}

// The browser build writes the directory back to its store from the change listener: every
// change that reached the directory must call it (else a reload loses it), and a failed one
// must not (else the store is told of a change that did not happen).
TEST(DataDirectory, ChangeListenerHearsEveryChangeAndNoFailure) {
  TempDir tmp;
  std::string error;
  auto dir = DataDirectory::open(tmp.str(), error);
  int changes = 0;
  dir->setChangeListener([&] { ++changes; });
  struct Step {
    const char* what;
    std::function<bool()> run;
    bool succeeds;
    int changesAfter;
  } steps[] = {
      {"write", [&] { return dir->write("a", "1", error); }, true, 1},
      {"replace", [&] { return dir->write("a", "2", error); }, true, 2},
      {"rename", [&] { return dir->rename("a", "b", error); }, true, 3},
      {"remove", [&] { return dir->remove("b", error); }, true, 4},
      {"remove of a missing file", [&] { return dir->remove("b", error); }, true, 4},
      {"write of a bad name", [&] { return dir->write("../x", "1", error); }, false, 4},
      {"rename of a missing file", [&] { return dir->rename("none", "c", error); }, false, 4},
      {"append (a battle journal's frames)", [&] { return dir->append("j", "12", error); }, true, 5},
      {"append of a bad name", [&] { return dir->append("../j", "1", error); }, false, 5},
  };
  // The steps depend on their order, as each finds the files the ones before it left: the rename
  // needs "a", and the first remove needs "b". changesAfter is a running total, not a count per
  // step. Removing a missing file succeeds yet leaves the total at 4, so success alone does not
  // call the listener.
  for (const Step& s : steps) {
    EXPECT_EQ(s.run(), s.succeeds) << s.what;
    EXPECT_EQ(changes, s.changesAfter) << s.what;
  }
  dir->setFaultBeforeRename([](std::string_view) { return true; });
  EXPECT_FALSE(dir->write("a", "3", error));
  EXPECT_EQ(changes, 5) << "a write cut short before its rename changed nothing";
}

}  // namespace
}  // namespace kl
