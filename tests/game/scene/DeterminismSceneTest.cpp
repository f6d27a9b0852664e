// Level 1 played to its win by a script through keepline's own run loop, hashing the battle
// state every 60 frames: two runs agree at every hash, the hashes are those the Release binary
// printed (the golden file, so the sanitizer build is held to the same states), and a single
// tap put elsewhere parts them from the frame it lands on.
// The golden file comes from the Release binary:
//   build/app/keepline --headless --scene 1 --dt 0.02 --seconds 81 --seed 3 --hash-every 60
//     --script tests/game/scene/fixtures/level1-win.json --data-dir EMPTY_DIR | grep ^hash
// (make it again when level 1 or the game rules change on purpose).

#include "app/CommandLine.h"
#include "tests/game/scene/RunKeepline.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = KL_SOURCE_DIR "/tests/game/scene/fixtures/";

struct Hash {
  long long frame;
  std::string value;
  bool operator==(const Hash&) const = default;
};

std::vector<Hash> hashesOf(const std::string& text) {
  std::vector<Hash> out;
  std::istringstream in(text);
  std::string word;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    Hash h;
    if (l >> word && word == "hash" && l >> h.frame >> h.value) out.push_back(h);
  }
  return out;
}

// keepline --headless --scene 1 --dt 0.02 --seconds 81 --seed 3 --hash-every 60 --script FILE
std::vector<Hash> play(const std::string& script) {
  kl::test::TempDir data;
  kl::app::Options o;
  o.scene = 1;
  o.dt = 0.02f;
  o.seconds = 81;
  o.seed = 3;
  o.hashEvery = 60;
  o.script = script;
  o.dataDir = data.str();
  const auto [code, out] = kl::test::runKeepline(o);
  EXPECT_EQ(code, 0) << out;
  return hashesOf(out);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Determinism, ALevelPlayedTwiceGivesTheReleaseBinarysHashesEverySixtyFrames) {
  const std::vector<Hash> first = play(kFixtures + "level1-win.json");
  const std::vector<Hash> second = play(kFixtures + "level1-win.json");
  ASSERT_EQ(first.size(), 67u);  // 81 s at 50 frames a second
  EXPECT_EQ(first, second);
  const std::vector<Hash> golden = hashesOf(readFile(kFixtures + "level1-win.hashes"));
  ASSERT_EQ(golden.size(), first.size());
  for (std::size_t i = 0; i < golden.size(); ++i)
    ASSERT_EQ(first[i], golden[i]) << "the state parts from the Release binary's at frame " << golden[i].frame;
}

TEST(Determinism, OneTapElsewherePartsTheHashesFromItsFrameOn) {
  // The turret built at 21 s goes to spot 4 instead of spot 5.
  nlohmann::json script = nlohmann::json::parse(readFile(kFixtures + "level1-win.json"));
  int changed = 0;
  for (auto& a : script)
    if (a.value("at", 0.0) == 21.0 && a.contains("tap")) {
      a["tap"] = "BuildSpots/BuildSpot4/Spot";
      ++changed;
    }
  ASSERT_EQ(changed, 1);
  kl::test::TempDir dir;
  dir.write("moved.json", script.dump());
  const std::vector<Hash> base = play(kFixtures + "level1-win.json");
  const std::vector<Hash> moved = play((dir.path() / "moved.json").string());
  ASSERT_EQ(base.size(), moved.size());
  const long long tapFrame = 21 * 50;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (base[i].frame <= tapFrame)
      EXPECT_EQ(base[i], moved[i]) << "before the tap, at frame " << base[i].frame;
    else
      EXPECT_NE(base[i].value, moved[i].value) << "after the tap, at frame " << base[i].frame;
  }
}

}  // namespace
