/*
 * Exercises saving and loading of assets through PersistableSO against real files in the test
 * world's directory. Enabling a persister loads its files, and Save writes the asset at position i
 * to a file named after the persister and i. Most tests therefore save with one persister, or
 * write bytes by hand, and then enable another of the same name to see what it reads. Captures of
 * the log and of diagnostics show which positions were saved and which files were refused.
 */
#include "engine/content/PersistedFile.h"
#include "engine/core/Log.h"
#include "game/profile/PersistableSO.h"
#include "game/profile/World.h"
#include "game/turrets/TurretBought.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct PersisterTest : ::testing::Test {
  game::test::GameWorld w{0};

  // The order of the assets matters, because an asset's position in the list becomes the number in
  // its file name. Loading has already happened when this returns, so files and captures a test
  // needs must be set up before the call.
  PersistableSO& persister(const std::string& name, std::initializer_list<kl::DataAsset*> assets,
                           kl::Scene* scene = nullptr) {
    kl::Scene& s = scene ? *scene : w.scene();
    kl::GameObject& o = s.createObject("Persister");
    o.setActive(false);  // as content makes it: the fields are in place before it is enabled
    auto& p = o.addComponent<PersistableSO>();
    p.persisterName = name;
    for (kl::DataAsset* a : assets) p.objectsToPersist.emplace_back(a);
    o.setActive(true);
    return p;
  }
  // Reads in binary mode so that the bytes compare exactly. A missing file gives an empty string,
  // so use exists() to tell it from an empty one.
  std::string file(const std::string& name) const {
    std::ifstream in(w.dir.path() / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return fs::exists(w.dir.path() / name); }
  // The inode number identifies the file itself rather than its content, which shows whether a
  // save replaced it. The zeroed struct makes a failed stat give 0.
  ino_t inode(const std::string& name) const {
    struct stat st {};
    ::stat((w.dir.path() / name).c_str(), &st);
    return st.st_ino;
  }
};

std::unique_ptr<World> world(std::vector<std::int32_t> stars) {
  auto a = std::make_unique<World>();
  a->worldLevels = std::move(stars);
  return a;
}

TEST_F(PersisterTest, SavesEveryAssetToItsOwnFileAndLogsEachIndex) {
  auto stars = world({3, 1, 0});
  TurretBought owned;
  // The fields are id, selected skin and the list of id and bought flag, as the JSON expected
  // below spells out.
  owned.turretBought = {{0, -1, {{0, false}, {1, true}}}, {1, 0, {}}};
  kl::LogCapture log;
  PersistableSO& p = persister("Progress", {stars.get(), &owned});
  p.Save();
  const std::string saved = file("Progress_0.pso");
  // 22 bytes of header, one length byte, 23 bytes of JSON and one closing byte make 47. The length
  // byte is 0x17, which is 23.
  EXPECT_EQ(saved.size(), 47u);
  EXPECT_EQ(saved[22], '\x17');
  EXPECT_EQ(saved.substr(23, 23), R"({"worldLevels":[3,1,0]})");
  std::string text, error;
  ASSERT_TRUE(kl::decodePersistedFile(file("Progress_1.pso"), text, error)) << error;
  EXPECT_EQ(text, R"({"turretBought":[{"id":0,"selectedSkinID":-1,"turretX":[{"id":0,"isBought":false},)"
                  R"({"id":1,"isBought":true}]},{"id":1,"selectedSkinID":0,"turretX":[]}],)"
                  R"("turretPrefabs":{"instanceID":0}})");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(p.fileName(12), "Progress_12.pso");
}

TEST_F(PersisterTest, LoadingReplacesTheAuthoredValuesArraysWhole) {
  auto saved = world({3, 2, 1, 1, 3});
  persister("Progress", {saved.get()}).Save();
  // Six authored entries against five saved ones: a load that merged entry by entry would leave a
  // sixth behind.
  auto authored = world({0, 0, 0, 0, 0, 0});
  TurretBought owned;  // no file at position 1: keeps its values
  owned.turretBought = {{0, 1, {{0, true}, {1, true}}}};
  persister("Progress", {authored.get(), &owned});
  EXPECT_EQ(authored->worldLevels, (std::vector<std::int32_t>{3, 2, 1, 1, 3}));
  EXPECT_EQ(owned.turretBought.size(), 1u);
  EXPECT_EQ(owned.turretBought[0].selectedSkinID, 1);
}

TEST_F(PersisterTest, AnEmptyListTouchesNothing) {
  kl::LogCapture log;
  PersistableSO& p = persister("Progress", {});
  p.Save();
  p.DeleteAll();
  p.setEnabled(false);
  EXPECT_TRUE(log.lines().empty());
  // The persister was also disabled above, so this covers a write at that point as well as one
  // from Save.
  for (const auto& e : fs::directory_iterator(w.dir.path()))
    EXPECT_EQ(e.path().extension(), ".json") << e.path();  // only the preferences, if any
}

TEST_F(PersisterTest, TwoNamesNeverShareFiles) {
  auto mine = world({3, 3});
  persister("Progress", {mine.get()}).Save();
  auto other = world({0, 0});
  persister("Other", {other.get()});
  EXPECT_EQ(other->worldLevels, (std::vector<std::int32_t>{0, 0}));
  auto same = world({0, 0});
  persister("Progress", {same.get()});
  EXPECT_EQ(same->worldLevels, (std::vector<std::int32_t>{3, 3}));
}

TEST_F(PersisterTest, ADamagedFileCostsOnlyItsOwnAssetAndIsKeptAside) {
  // Builds valid JSON with a million zeros, the first of them in this literal, so only the size of
  // the array can be the reason to refuse it.
  std::string million = "{\"worldLevels\":[0";
  for (int i = 1; i < 1000000; ++i) million += ",0";
  million += "]}";
  // Each case breaks one layer: the binary framing, the JSON text or the values. The length case
  // claims 127 bytes for a text of 19. 4294967299 is 2^32 + 3, so cutting it to 32 bits would
  // yield 3, an acceptable star count.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"not a stream at all", "{\"worldLevels\":[3,3]}"},
      {"a class record as root", kl::encodePersistedFile("{}").replace(17, 1, "\x05")},
      {"length past the end", kl::encodePersistedFile(R"({"worldLevels":[3]})").replace(22, 1, "\x7F")},
      {"trailing bytes", kl::encodePersistedFile(R"({"worldLevels":[3]})") + "xx"},
      {"JSON that does not parse", kl::encodePersistedFile(R"({"worldLevels":[3,)")},
      {"not an object", kl::encodePersistedFile("[3,3]")},
      {"nested too deep", kl::encodePersistedFile("{\"x\":" + std::string(100, '[') + std::string(100, ']') + "}")},
      {"a member of the wrong type", kl::encodePersistedFile(R"({"worldLevels":[true]})")},
      {"a star count of 9", kl::encodePersistedFile(R"({"worldLevels":[3,9]})")},
      {"a count past 32 bits", kl::encodePersistedFile(R"({"worldLevels":[4294967299]})")},
      {"an array of a million entries", kl::encodePersistedFile(million)},
  };
  for (const auto& c : cases) {
    // Starting each round from an empty directory lets every case expect the suffix damaged-1.
    for (const auto& e : fs::directory_iterator(w.dir.path())) fs::remove(e.path());
    w.dir.write("Progress_0.pso", kl::encodePersistedFile(R"({"worldLevels":[3,2]})"));
    w.dir.write("Progress_1.pso", c.bytes);
    w.dir.write("Progress_2.pso", kl::encodePersistedFile(R"({"worldLevels":[1,1,1]})"));
    // The middle asset starts with values unlike those in either good file, so keeping 2 and 1
    // proves that nothing was loaded into it.
    auto a = world({0, 0}), b = world({2, 1}), d = world({0});
    // Must exist before the persister is enabled, since the damage is reported during that load.
    kl::DiagnosticCapture diags;
    persister("Progress", {a.get(), b.get(), d.get()});
    EXPECT_EQ(a->worldLevels, (std::vector<std::int32_t>{3, 2})) << c.what;
    EXPECT_EQ(b->worldLevels, (std::vector<std::int32_t>{2, 1})) << c.what;
    EXPECT_EQ(d->worldLevels, (std::vector<std::int32_t>{1, 1, 1})) << c.what;
    ASSERT_EQ(diags.lines().size(), 1u) << c.what;
    EXPECT_NE(diags.lines()[0].find("Progress_1.pso is damaged"), std::string::npos) << diags.lines()[0];
    EXPECT_FALSE(exists("Progress_1.pso")) << c.what;
    EXPECT_EQ(file("Progress_1.pso.damaged-1"), c.bytes) << c.what;
  }
  // A second damaged file does not replace the first one kept aside.
  w.dir.write("Progress_1.pso", "again");
  auto b = world({0});
  kl::DiagnosticCapture diags;
  // The null entry holds position 0, so b still maps to Progress_1.pso. The last round of the loop
  // left a damaged-1 file, hence the suffix 2 below.
  persister("Progress", {nullptr, b.get()});
  EXPECT_EQ(file("Progress_1.pso.damaged-2"), "again");
}

TEST_F(PersisterTest, AFileThatCannotBeWrittenCostsOnlyItself) {
  fs::create_directory(w.dir.path() / "Progress_1.pso");  // a directory in the way
  auto a = world({1}), b = world({2}), c = world({3});
  kl::LogCapture log;
  kl::DiagnosticCapture diags;
  persister("Progress", {a.get(), b.get(), c.get()}).Save();
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"0", "2"}));
  // The capture spans the load on enabling as well as the save, so the directory in the way may be
  // reported only once, by the save.
  ASSERT_EQ(diags.lines().size(), 1u);
  EXPECT_NE(diags.lines()[0].find("was not saved"), std::string::npos) << diags.lines()[0];
  EXPECT_TRUE(exists("Progress_0.pso"));
  EXPECT_TRUE(exists("Progress_2.pso"));
}

TEST_F(PersisterTest, ASaveOfTheSameBytesLeavesTheFileAlone) {
  auto a = world({1, 0});
  PersistableSO& p = persister("Progress", {a.get()});
  p.Save();
  const ino_t first = inode("Progress_0.pso");
  kl::LogCapture log;
  p.Save();
  EXPECT_EQ(inode("Progress_0.pso"), first);  // an atomic replace would make a new file
  // The index is logged even though the file was left untouched. The capture began after the first
  // save, so this line comes from the second one.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"0"});
  a->SetLevelStar(1, 2);
  p.Save();
  EXPECT_NE(inode("Progress_0.pso"), first);
}

TEST_F(PersisterTest, DeleteAllRemovesTheFilesButNotTheValues) {
  auto a = world({3}), b = world({1});
  PersistableSO& p = persister("Progress", {a.get(), b.get()});
  p.Save();
  // Has the same number but another name, so deletion has to go by the persister's own file names
  // and not by the extension.
  w.dir.write("Other_0.pso", "not mine");
  p.DeleteAll();
  EXPECT_FALSE(exists("Progress_0.pso"));
  EXPECT_FALSE(exists("Progress_1.pso"));
  EXPECT_TRUE(exists("Other_0.pso"));
  EXPECT_EQ(a->worldLevels, std::vector<std::int32_t>{3});
  p.Save();  // the next save writes them again
  EXPECT_TRUE(exists("Progress_0.pso"));
}

TEST_F(PersisterTest, SavesOnFocusLossQuitAndWhenItsSceneEnds) {
  auto a = world({0, 0});
  PersistableSO& p = persister("Progress", {a.get()});
  a->SetLevelStar(0, 1);
  // No Save call here: losing focus alone has to bring the file up to date.
  w.engine.focusLost();
  EXPECT_EQ(file("Progress_0.pso"), kl::encodePersistedFile(R"({"worldLevels":[1,0]})"));
  a->SetLevelStar(0, 2);
  p.QuitGame();
  EXPECT_TRUE(w.engine.quitRequested());
  EXPECT_EQ(file("Progress_0.pso"), kl::encodePersistedFile(R"({"worldLevels":[2,0]})"));

  // A scene change: the leaving scene's persister saves before the entering one's loads, so
  // a result recorded in the leaving scene is neither lost nor overwritten by the older file.
  a->SetLevelStar(1, 3);
  // The fields are filled in before setScene, so the entering persister has its name and asset
  // when it loads. It shares the asset with the leaving one.
  auto next = std::make_unique<kl::Scene>(w.engine, "next", 0);
  auto& entering = next->createObject("Persister").addComponent<PersistableSO>();
  entering.persisterName = "Progress";
  entering.objectsToPersist.emplace_back(a.get());
  w.engine.setScene(std::move(next));
  // If the entering persister loaded first, it would read 2 and 0 from the file and wipe out the 3
  // just recorded.
  EXPECT_EQ(a->worldLevels, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(file("Progress_0.pso"), kl::encodePersistedFile(R"({"worldLevels":[2,3]})"));
}

}  // namespace
