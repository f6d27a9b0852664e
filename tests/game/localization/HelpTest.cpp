// The tips on small scenes made in code: the start decision and its flags, the tip sequence
// with real-time waits while paused, the message box's text (translations, "newLine"), sets
// that do not exist.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/ui/Label.h"
#include "game/localization/HelpCs.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::test::GameWorld;
using Language = LanguageContainer::Language;

// Records the calls a tip's event makes.
class Recorder : public kl::Component {
 public:
  std::vector<int> calls;
  void Note(int v) { calls.push_back(v); }
  static void methods(kl::Methods& m) { m("Note", &Recorder::Note); }
};

// A HelpCs with a next button, a message box and two sets: set 0 has tips A (highlight H0) and
// B; set 1 has tip C.
struct Tips {
  GameWorld w;
  HelpCs* help = nullptr;
  kl::GameObject* next = nullptr;
  kl::GameObject* box = nullptr;
  kl::Label* text = nullptr;
  kl::GameObject* highlight = nullptr;
  Recorder* rec = nullptr;

  explicit Tips(int buildIndex = 0) : w(buildIndex) {
    kl::Scene& s = w.scene();
    help = &s.createObject("Help").addComponent<HelpCs>();
    next = &s.createObject("Next");
    box = &s.createObject("Box");
    text = &s.createObject("Text", box).addComponent<kl::Label>();
    highlight = &s.createObject("Highlight");
    // The highlight, the next button and the box start hidden, so finding one active later proves
    // that a tip switched it on.
    highlight->setActive(false);
    next->setActive(false);
    box->setActive(false);
    rec = &s.createObject("Recorder").addComponent<Recorder>();
    help->helpNextButton = next;
    help->messageBoxText = text;
    HelpCs::Help a;
    a.explanation = "Build here";
    a.sceneObject = highlight;
    a.translations = {{Language::Turkish, "Buraya kur"}};
    // call() takes rec as the target, so the recorder must exist before this line; otherwise the
    // event would have a null target.
    a.func = {call(1)};
    HelpCs::Help b;
    b.explanation = "Now level up";
    HelpCs::Help c;
    c.explanation = "Menu tip";
    help->helps = {{{a, b}}, {{c}}};
  }
  // Builds the event a tip fires: Note(v) on this scene's recorder. The method list and the
  // pointer to its first entry are static, so the pointer given to sc.method stays valid from one
  // Tips to the next. The target is set on each call, since every Tips has its own recorder.
  kl::SceneCall call(int v) {
    static const kl::MethodInfo* note = [] {
      static kl::Methods m;
      Recorder::methods(m);
      return &m.list().front();
    }();
    kl::SceneCall sc;
    sc.target = rec;
    sc.method = note;
    sc.hasArg = true;
    sc.arg = kl::CallArg::of(v);
    return sc;
  }
};

// Each row gives the scene index, the stored flags and what one frame makes of them. In scene 0 a
// zero help1 starts set 0, and help1 = 1 with help2 = 0 starts set 1; in scene 1 a zero help3
// starts set 0 again. The flag becomes 1 in that same frame, not when the player finishes the set.
TEST(Help, TheStartDecisionShowsEachSetOnceAndWritesItsFlagAsItStarts) {
  struct Case {
    int scene, starting, help1, help2, help3;
    bool oneSetOnly;
    const char* shown;  // the message box text, "" for none
    int after1, after2, after3;
    bool logged;
  } cases[] = {
      {0, 0, 0, 0, 0, false, "", 0, 0, 0, false},  // no language chosen: nothing at all
      {1, 0, 0, 0, 0, false, "", 0, 0, 0, false},
      {0, 1, 0, 0, 0, false, "Build here", 1, 0, 0, true},
      {0, 1, 1, 0, 0, false, "Menu tip", 1, 1, 0, true},
      {0, 1, 1, 1, 0, false, "", 1, 1, 0, true},
      {0, 1, 1, 0, 0, true, "", 1, 1, 0, true},  // a menu with one set: "help2" written anyway
      {1, 1, 1, 1, 0, false, "Build here", 1, 1, 1, true},
      {1, 1, 0, 0, 1, false, "", 0, 0, 1, true},
      {2, 1, 0, 0, 0, false, "", 0, 0, 0, true},  // other scenes start nothing
  };
  for (const Case& c : cases) {
    Tips t(c.scene);
    if (c.oneSetOnly) t.help->helps.pop_back();
    kl::Preferences& p = *t.w.prefs;
    p.setInt("startingLanguage", c.starting);
    p.setInt("help1", c.help1);
    p.setInt("help2", c.help2);
    p.setInt("help3", c.help3);
    kl::LogCapture log;
    t.w.frames(1);
    const std::string where = "scene " + std::to_string(c.scene) + " flags " + std::to_string(c.help1) +
                              std::to_string(c.help2) + std::to_string(c.help3);
    EXPECT_EQ(t.box->activeSelf() ? t.text->text : "", c.shown) << where;
    EXPECT_EQ(p.getInt("help1", 0), c.after1) << where;
    EXPECT_EQ(p.getInt("help2", 0), c.after2) << where;
    EXPECT_EQ(p.getInt("help3", 0), c.after3) << where;
    // The message turns up in each row with startingLanguage = 1, even where no set starts.
    EXPECT_EQ(log.contains("not returned"), c.logged) << where;
  }
}

// Drives the set by hand, with no frames: tip A has no timer, so StartHelping shows it before it
// returns, and NextTip swaps in tip B just as directly.
TEST(Help, ASetRunsTipByTipAndTheLastPressEndsIt) {
  Tips t;
  t.help->StartHelping(0);
  EXPECT_EQ(t.rec->calls, std::vector<int>{1});
  EXPECT_TRUE(t.highlight->activeSelf());
  EXPECT_TRUE(t.box->activeSelf());
  EXPECT_EQ(t.text->text, "Build here");
  EXPECT_TRUE(t.next->activeSelf());
  t.help->NextTip();
  EXPECT_FALSE(t.highlight->activeSelf());  // the first tip's highlight goes with it
  EXPECT_EQ(t.text->text, "Now level up");
  EXPECT_TRUE(t.next->activeSelf());  // also on the last tip
  t.help->NextTip();
  EXPECT_FALSE(t.box->activeSelf());
  EXPECT_FALSE(t.next->activeSelf());
  t.help->NextTip();  // past the end: nothing comes up again
  EXPECT_FALSE(t.box->activeSelf());
  EXPECT_EQ(t.rec->calls, std::vector<int>{1});
}

TEST(Help, ATipTimerWaitsRealSecondsWhileTheGameIsPaused) {
  Tips t;
  t.help->helps[0].help[0].timer = 2.f;
  // At scale zero scaled time stands still, so a wait counted in it would never end.
  t.w.engine.time().timeScale = 0.f;
  t.w.frames(1);
  t.help->StartHelping(0);
  EXPECT_EQ(t.rec->calls, std::vector<int>{1});  // the event fires at once
  EXPECT_FALSE(t.next->activeSelf());            // nothing to press while the timer runs
  EXPECT_FALSE(t.box->activeSelf());
  t.w.frames(95);  // 1.9 s
  EXPECT_FALSE(t.highlight->activeSelf());
  // 95 + 10 frames of 0.02 s make 2.1 s, just past the 2 s timer.
  t.w.frames(10);
  EXPECT_TRUE(t.highlight->activeSelf());
  EXPECT_TRUE(t.box->activeSelf());
  EXPECT_TRUE(t.next->activeSelf());
}

// The explanation is the text when no translation matches, and an empty one keeps the box shut
// even if a translation exists. With several matches the last wins: "eski" and then "yeni" for
// Turkish shows "yeni". Each "newLine" becomes one line break and the characters around it stay,
// so the space after "two" survives.
TEST(Help, TheMessageBoxShowsTheLastMatchingTranslationWithLineBreaks) {
  struct Case {
    std::string explanation;
    std::vector<HelpCs::Translations> translations;
    Language lng;
    bool box;
    std::string shown;
  } cases[] = {
      {"Tap", {{Language::Turkish, "Dokun"}}, Language::Turkish, true, "Dokun"},
      {"Tap", {{Language::Turkish, "Dokun"}}, Language::English, true, "Tap"},
      {"Tap",
       {{Language::Turkish, "eski"}, {Language::English, "x"}, {Language::Turkish, "yeni"}},
       Language::Turkish,
       true,
       "yeni"},
      {"Tap", {{Language::English, "Press"}}, Language::English, true, "Press"},
      {"", {{Language::Turkish, "Dokun"}}, Language::Turkish, false, ""},  // no explanation: no box
      {"onenewLinetwo newLinethree", {}, Language::English, true, "one\ntwo \nthree"},
      {"newLinenewLine", {}, Language::English, true, "\n\n"},
  };
  for (const Case& c : cases) {
    Tips t;
    HelpCs::Help& tip = t.help->helps[0].help[0];
    tip.explanation = c.explanation;
    tip.translations = c.translations;
    t.help->ChangeLanguage(c.lng, nullptr);
    t.text->text = "";
    // 14 lies below the maximum of 18 expected further down, so that value cannot simply be the
    // label's own size.
    t.text->fontSize = 14;
    t.help->StartHelping(0);
    EXPECT_EQ(t.box->activeSelf(), c.box) << c.explanation;
    EXPECT_TRUE(t.highlight->activeSelf());
    EXPECT_TRUE(t.next->activeSelf());
    if (c.box) {
      EXPECT_EQ(t.text->text, c.shown) << c.explanation;
      EXPECT_TRUE(t.text->bestFit);
      EXPECT_EQ(t.text->maxSize, 18);
    }
  }
}

// There are two sets, so 2 and 3 lie past the end and -1 before the start. Besides showing
// nothing, the call must not fire a tip's event either.
TEST(Help, StartHelpingWithASetThatDoesNotExistDoesNothing) {
  for (int id : {2, 3, -1}) {
    Tips t;
    t.help->StartHelping(id);
    EXPECT_FALSE(t.next->activeSelf()) << id;
    EXPECT_FALSE(t.box->activeSelf()) << id;
    EXPECT_TRUE(t.rec->calls.empty()) << id;
  }
}

}  // namespace
