/*
 * Builds small content trees in temporary directories and checks which edits change the
 * fingerprint of which level. A reference tree gives the values for levels 1 and 2. Each case then
 * builds the same tree afresh, makes one edit, fingerprints it and compares both levels with the
 * reference. An edit to shared content must change both values, and an edit to one level's scene
 * only that level's own.
 */
#include "app/ContentFingerprint.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace kl;
using namespace kl::app;

namespace {

// The position in this list is the index passed to of(): 0 is the menu, 1 and 2 the levels. An
// index outside it, such as 3 or -1, gives 0.
const std::vector<std::string> kScenes = {"scenes/menu.json", "scenes/level1.json", "scenes/level2.json"};

// A small content tree: the project, three scenes of the build list, a base scene, a template,
// an asset and a sound.
void makeContent(const test::TempDir& dir) {
  dir.write("project.json", R"({"scenes": ["scenes/menu.json", "scenes/level1.json", "scenes/level2.json"]})");
  dir.write("scenes/menu.json", "{}");
  dir.write("scenes/level1.json", R"({"base": "scenes/base/battle.json"})");
  dir.write("scenes/level2.json", R"({"base": "scenes/base/battle.json", "troops": 2})");
  dir.write("scenes/base/battle.json", R"({"objects": []})");
  dir.write("templates/turrets/gun.json", R"({"damage": 4})");
  dir.write("assets/world0.json", R"({"levels": 2})");
  dir.write("sounds/shot.wav", "RIFF....");
}

TEST(ContentFingerprint, ChangesWithTheRulesAndTheLevelsOwnFileOnly) {
  test::TempDir original;
  makeContent(original);
  ContentFingerprint base(original.str(), kScenes);
  const std::uint64_t level1 = base.of(1), level2 = base.of(2);
  EXPECT_NE(level1, level2);
  EXPECT_EQ(base.of(1), level1);
  EXPECT_EQ(base.of(3), 0u);
  EXPECT_EQ(base.of(-1), 0u);

  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const test::TempDir&)> change;
    bool level1Changes, level2Changes;
  } cases[] = {
      {"nothing (another place)", [](const test::TempDir&) {}, false, false},
      {"a template", [](const test::TempDir& d) { d.write("templates/turrets/gun.json", R"({"damage": 5})"); }, true,
       true},
      {"an asset grows by a space", [](const test::TempDir& d) { d.write("assets/world0.json", R"({"levels": 2} )"); },
       true, true},
      {"the base scene", [](const test::TempDir& d) { d.write("scenes/base/battle.json", "{}"); }, true, true},
      {"the project", [](const test::TempDir& d) { d.write("project.json", "{}"); }, true, true},
      {"a new template", [](const test::TempDir& d) { d.write("templates/heal.json", "{}"); }, true, true},
      {"a template moved",
       [](const test::TempDir& d) {
         // The rename keeps the file's bytes and the number of templates, so only the changed path
         // can alter the fingerprint.
         fs::rename(d.path() / "templates/turrets/gun.json", d.path() / "templates/turrets/cannon.json");
       },
       true, true},
      {"level 2's scene", [](const test::TempDir& d) { d.write("scenes/level2.json", "{}"); }, false, true},
      {"the menu's scene", [](const test::TempDir& d) { d.write("scenes/menu.json", "[]"); }, false, false},
      {"a sound", [](const test::TempDir& d) { d.write("sounds/shot.wav", "RIFF!!!!"); }, false, false},
      {"level 1's scene unreadable", [](const test::TempDir& d) { fs::remove(d.path() / "scenes/level1.json"); }, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir updated;
    // The tree lies in a new directory in each case, so the case that edits nothing shows that the
    // directory's own path does not count.
    makeContent(updated);
    c.change(updated);
    ContentFingerprint now(updated.str(), kScenes);
    // Comparing the two truth values checks both directions: where the flag is false, the
    // fingerprint must equal the reference.
    EXPECT_EQ(now.of(1) != level1, c.level1Changes);
    EXPECT_EQ(now.of(2) != level2, c.level2Changes);
  }
}

}  // namespace
