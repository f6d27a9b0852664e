// A battle the game was killed in, through keepline's own run loop: the menu offers it ("Resume
// battle"), Resume replays it to where it was and hands it over paused, Discard removes it, the
// battle's end removes it, a damaged journal offers nothing, and the replay plays on the files
// the battle found (not on what the data directory holds now).

#include "app/CommandLine.h"
#include "app/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "game/menu/ResumePanel.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/game/scene/RunKeepline.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace kl;
using namespace kl::app;

const std::string kWinScript = KL_SOURCE_DIR "/tests/game/scene/fixtures/level1-win.json";
const std::string kOffer = "Menu/Views/ResumeBattle";

class ResumeScene : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    data_ = DataDirectory::open(dir_.str(), error);
    ASSERT_TRUE(data_) << error;
    // A returning player: language chosen, the menu's tips seen (the battle's prompts are not).
    ASSERT_TRUE(
        data_->write("prefs.json", R"({"startingLanguage": 1, "lng": 0, "help1": 1, "help2": 1, "help3": 1})", error));
  }

  // keepline --headless --dt 0.02 --seed 3 --log - --data-dir DIR ...; stdout with the log.
  std::string run(int scene, long long frames, const std::string& script, long long hashEvery = 0,
                  bool resume = false) {
    Options o;
    o.scene = scene;
    o.dt = 0.02f;
    o.frames = frames;
    o.seed = 3;
    o.script = script;
    o.hashEvery = hashEvery;
    o.resume = resume;
    o.log = "-";
    o.dataDir = dir_.str();
    const auto [code, out] = test::runKeepline(o);
    EXPECT_EQ(code, 0) << out;
    return out;
  }

  std::string scriptFile(const std::string& name, const std::string& json) {
    const std::string path = scripts_.str() + "/" + name + ".json";
    std::ofstream(path) << json;
    return path;
  }

  static std::string hashAt(const std::string& out, long long frame) {
    const std::string key = "hash " + std::to_string(frame) + " ";
    const std::size_t at = out.find(key);
    return at == std::string::npos ? "" : out.substr(at + key.size(), 16);
  }

  static bool has(const std::string& out, const std::string& line) {
    return out.find(line + "\n") != std::string::npos;
  }

  bool journalThere() const { return data_->exists(journal::kFileName); }

  test::TempDir dir_, scripts_;
  std::unique_ptr<DataDirectory> data_;
};

TEST_F(ResumeScene, ResumeReplaysTheBattleToWhereItWasAndHandsItOverPaused) {
  // Level 1 by script for 30 s (two turrets and both prompts answered), then the run ends as a
  // kill would leave it: the journal of an unfinished battle.
  const std::string whole = run(1, 1500, kWinScript, 1);
  ASSERT_TRUE(journalThere());
  const std::string menu = scriptFile("resume", R"([{"at": 0.2, "print": "Menu/Views/ResumeBattle/Panel/Title"},
    {"at": 0.3, "click": "Menu/Views/ResumeBattle/Panel/Choice/Resume"},
    {"at": 0.4, "print": "HUD/Controls/SpeedButtons/Speed"}, {"at": 0.4, "print": "HUD/TopBar/Coins/Amount"}])");
  const std::string out = run(0, 60, menu, 1);
  EXPECT_TRUE(has(out, "print Menu/Views/ResumeBattle/Panel/Title active=true text=\"Resume battle\"")) << out;
  EXPECT_TRUE(has(out, "resuming the battle of scene 1: 1500 frames")) << out;
  // The state of the uninterrupted run at its last frame, paused for the player.
  EXPECT_EQ(hashAt(out, 1500), hashAt(whole, 1500));
  EXPECT_NE(hashAt(whole, 1500), "");
  EXPECT_TRUE(has(out, "print HUD/Controls/SpeedButtons/Speed active=true text=\"x0\"")) << out;
  const std::size_t resumed = out.find("battle resumed at frame 1500, paused: coins ");
  ASSERT_NE(resumed, std::string::npos) << out;
  const std::string coins = out.substr(resumed + 44, out.find(' ', resumed + 44) - resumed - 44);
  EXPECT_TRUE(has(out, "print HUD/TopBar/Coins/Amount active=true text=\"" + coins + "\"")) << out;
  // It goes on journaling in the same file: a second resume starts from the level's start too,
  // and meets the hand-over's pause where it came.
  Journal j;
  ASSERT_EQ(readJournal(*data_, j), JournalFound::Ok);
  const long long n = static_cast<long long>(j.frames.size());
  EXPECT_GT(n, 1520);  // the paused frames after the hand-over
  ASSERT_EQ(j.resumes.size(), 1u);
  EXPECT_EQ(j.resumes[0], 1500u);
  const std::string again = run(0, 0, "", 1, true);
  EXPECT_EQ(hashAt(again, n), hashAt(out, n));
  EXPECT_NE(hashAt(out, n), "");
}

TEST_F(ResumeScene, DiscardRemovesTheJournalAndTheNextStartOffersNothing) {
  run(1, 300, kWinScript);
  ASSERT_TRUE(journalThere());
  const std::string out = run(0, 40, scriptFile("discard", R"([{"at": 0.2, "print": "Menu/Views/ResumeBattle"},
    {"at": 0.3, "click": "Menu/Views/ResumeBattle/Panel/Choice/Discard"},
    {"at": 0.6, "print": "Menu/Views/ResumeBattle"}])"));
  EXPECT_TRUE(has(out, "print " + kOffer + " active=true text=null")) << out;
  EXPECT_TRUE(has(out, "print " + kOffer + " active=false text=null")) << out;
  EXPECT_FALSE(journalThere());
  const std::string next = run(0, 20, scriptFile("look", R"([{"at": 0.2, "print": "Menu/Views/ResumeBattle"}])"));
  EXPECT_TRUE(has(next, "print " + kOffer + " active=false text=null")) << next;
}

TEST_F(ResumeScene, TheBattlesEndRemovesItsJournal) {
  // Won by script (81 s), lost with nothing built (the enemies walk in); a battle still going
  // keeps its journal. (The menu starting removes it too.)
  struct Case {
    const char* what;
    long long frames;
    std::string script;
    bool kept;
  } cases[] = {
      {"won", 4200, kWinScript, false},
      {"lost", 15000, scriptFile("lose", R"([{"at": 0.3, "click": "HUD/Controls/PausePrompt/OkButton"},
        {"at": 0.4, "click": "HUD/Controls/NextTroopPrompt/OkButton"},
        {"at": 0.5, "click": "HUD/Controls/SpeedButtons/Faster"},
        {"at": 0.6, "click": "HUD/Controls/SpeedButtons/Faster"}])"),
       false},
      {"still going", 600, kWinScript, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    data_->remove(journal::kFileName, error);
    const std::string out = run(1, c.frames, c.script);
    if (std::string(c.what) == "lost") {
      EXPECT_TRUE(has(out, "game over")) << out;
    }
    if (std::string(c.what) == "won") {
      EXPECT_TRUE(has(out, "you win")) << out;
    }
    EXPECT_EQ(journalThere(), c.kept);
  }
}

TEST_F(ResumeScene, AWinIsKeptAsTheLevelsReplayAndReplaysToTheSameWin) {
  const std::string won = run(1, 4200, kWinScript, 60);
  ASSERT_TRUE(has(won, "you win")) << won;
  const std::string replay = data_->path(journal::replayName(1));
  EXPECT_TRUE(has(won, "journal: the win is kept as the replay " + replay)) << won;
  EXPECT_TRUE(data_->exists("level1.replay"));
  EXPECT_FALSE(journalThere());
  // keepline --headless --replay FILE --hash-every 60: in a data directory of its own.
  Options o;
  o.replay = replay;
  o.hashEvery = 60;
  o.log = "-";
  const auto [code, out] = test::runKeepline(o);
  ASSERT_EQ(code, 0) << out;
  EXPECT_TRUE(has(out, "you win")) << out;
  Journal j;
  std::string bytes, error, why;
  std::size_t used = 0;
  ASSERT_TRUE(data_->read("level1.replay", bytes, error));
  ASSERT_TRUE(journal::decode(bytes, j, why, used)) << why;
  int compared = 0;
  for (long long f = 60; f <= static_cast<long long>(j.frames.size()); f += 60, ++compared)
    ASSERT_EQ(hashAt(out, f), hashAt(won, f)) << "frame " << f;
  EXPECT_GT(compared, 50);  // the whole battle, up to its win (68 s)
  EXPECT_NE(hashAt(out, 60), "");
}

TEST_F(ResumeScene, ADamagedJournalIsKeptAsideAndTheMenuOffersNothing) {
  run(1, 300, kWinScript);
  std::string bytes, error;
  ASSERT_TRUE(data_->read(journal::kFileName, bytes, error));
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
  ASSERT_TRUE(data_->write(journal::kFileName, bytes, error));
  DiagnosticCapture diagnostics;
  diagnostics.setQuiet(true);
  const std::string out = run(0, 20, scriptFile("look", R"([{"at": 0.2, "print": "Menu/Views/ResumeBattle"}])"));
  EXPECT_TRUE(has(out, "print " + kOffer + " active=false text=null")) << out;
  EXPECT_FALSE(journalThere());
  EXPECT_TRUE(data_->exists("battle.journal.damaged-1"));
  int about = 0;
  for (const std::string& l : diagnostics.lines()) about += l.find("battle.journal") != std::string::npos;
  EXPECT_EQ(about, 1);
}

TEST_F(ResumeScene, TheResumePlaysOnTheFilesTheBattleFound) {
  // The battle's first-time prompts are up when it is killed (nobody answered them). If the
  // preferences say they were seen by the time the game starts again, the resumed battle still
  // plays on what it found: the prompts are up, as they were.
  run(1, 300, scriptFile("build", R"([{"at": 0.5, "tap": "BuildSpots/BuildSpot1/Spot"},
    {"at": 0.6, "click": "HUD/BuildMenu/Panel/Buttons/0"}])"));
  std::string error;
  ASSERT_TRUE(data_->write("prefs.json",
                           R"({"startingLanguage": 1, "lng": 0, "help1": 1, "help2": 1, "help3": 1,
                               "pauseHelp": 1, "nextTroopHelp": 1})",
                           error));
  const std::string out = run(0, 0, "", 0, true);
  EXPECT_NE(out.find("battle resumed at frame 300, paused: "), std::string::npos) << out;
  const std::string look = scriptFile("prompt", R"([{"at": 0, "print": "HUD/Controls/PausePrompt"}])");
  const std::string after = run(0, 1, look, 0, true);
  EXPECT_TRUE(has(after, "print HUD/Controls/PausePrompt active=true text=null")) << after;
  std::string prefs;
  ASSERT_TRUE(data_->read("prefs.json", prefs, error));
  EXPECT_EQ(prefs.find("pauseHelp"), std::string::npos) << prefs;  // put back as the battle found it
}

// The menu's panel on its own, over an offer that only counts what it is told.
class CountingOffer : public game::ResumeOffer {
 public:
  bool resumable() const override { return offered && !accepted; }
  void acceptResume() override { accepted = true; }
  void declineResume() override {
    offered = false;
    ++declined;
  }
  bool offered = true, accepted = false;
  int declined = 0;
};

TEST(ResumePanelScene, ShowsWhileOfferedAndTurnsToResumingOnResume) {
  for (const bool offered : {true, false}) {
    SCOPED_TRACE(offered ? "offered" : "nothing to offer");
    test::TempDir dir;
    test::HeadlessGame game(dir.str());
    CountingOffer offer;
    offer.offered = offered;
    game.engine.addModule(offer);
    ASSERT_TRUE(game.start(0)) << game.problems;
    game.frame(0.02f);
    ResumePanel* panel = game.scene().findFirst<ResumePanel>(true);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->panel->activeInHierarchy(), offered);
    if (offered) {
      panel->Resume();
      EXPECT_TRUE(offer.accepted);
      EXPECT_FALSE(panel->choice->activeSelf());  // no second press while it replays
      EXPECT_TRUE(panel->resuming->activeInHierarchy());
    }
    game.engine.removeModule(offer);
  }
}

TEST(ResumePanelScene, DiscardDeclinesOnceAndCloses) {
  test::TempDir dir;
  test::HeadlessGame game(dir.str());
  CountingOffer offer;
  game.engine.addModule(offer);
  ASSERT_TRUE(game.start(0)) << game.problems;
  game.frame(0.02f);
  ResumePanel* panel = game.scene().findFirst<ResumePanel>(true);
  ASSERT_TRUE(panel);
  panel->Discard();
  panel->Resume();  // a late press on a closed offer
  EXPECT_EQ(offer.declined, 1);
  EXPECT_FALSE(offer.accepted);
  EXPECT_FALSE(panel->panel->activeSelf());
  game.engine.removeModule(offer);
}

}  // namespace
