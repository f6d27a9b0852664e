// The language switch on small scenes made in code: clamping, labels without a translation for
// the language, fonts and their fallback, best fit, the keys, the start sequence and the
// first-run language panel.

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Label.h"
#include "engine/ui/Rect.h"
#include "game/localization/HelpCs.h"
#include "game/localization/LanguageContainer.h"
#include "game/localization/TranslationCheck.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using game::test::GameWorld;
using Language = LanguageContainer::Language;

// Loads a font from the source tree. A failure is reported with the loader's message and yields
// null, and the test runs on: ASSERT_TRUE is not possible in a function that returns a value.
std::unique_ptr<kl::Font> loadFont(const char* file) {
  std::string error;
  auto f = kl::Font::load(std::string(KL_SOURCE_DIR) + "/content/fonts/" + file, error);
  EXPECT_TRUE(f) << error;
  return f;
}

// Builds an empty scene for the index it is given and leaves that index in asked, so -1 means that
// no scene was loaded.
struct SceneFromIndex : kl::SceneSource {
  int asked = -1;
  int sceneCount() const override { return 3; }
  std::unique_ptr<kl::Scene> buildScene(kl::Engine& e, int index) override {
    asked = index;
    return std::make_unique<kl::Scene>(e, "scene", index);
  }
};

// A LanguageContainer with two labels: "Play" (English and Turkish) and "Store" (Turkish only).
struct Lang {
  GameWorld w;
  std::unique_ptr<kl::Font> english = loadFont("DejaVuSans-Bold.ttf");
  std::unique_ptr<kl::Font> turkish = loadFont("DejaVuSansCondensed-Bold.ttf");
  // Comes from the same file as english but is an object of its own, so comparing pointers tells
  // the two apart.
  std::unique_ptr<kl::Font> fallback = loadFont("DejaVuSans-Bold.ttf");
  LanguageContainer* lc = nullptr;
  HelpCs* help = nullptr;
  kl::Label* play = nullptr;
  kl::Label* store = nullptr;

  explicit Lang(int buildIndex = 0) : w(buildIndex) {
    kl::Scene& s = w.scene();
    kl::GameObject& o = s.createObject("Language");
    lc = &o.addComponent<LanguageContainer>();
    help = &s.createObject("Help").addComponent<HelpCs>();
    play = &s.createObject("Play").addComponent<kl::Label>();
    play->text = "PLAY";
    store = &s.createObject("Store").addComponent<kl::Label>();
    store->text = "STORE";
    lc->defaultFont = fallback.get();
    lc->fontSettings = {{Language::English, english.get()}, {Language::Turkish, turkish.get()}};
    lc->textHolders = {{play, {{Language::English, "PLAY"}, {Language::Turkish, "OYNA"}}},
                       {store, {{Language::Turkish, "MAĞAZA"}}}};
    lc->helpCs = help;
  }
};

// The range is 0 (English) to 1 (Turkish): 5 becomes 1 and -3 becomes 0, and the clamped number is
// also what goes to "lng" and to the tips. Reading with the default 9 tells a stored 0 from a
// missing key.
TEST(Language, ChangeLanguageClampsTheValueAndStoresTheClampedOne) {
  struct Case {
    int v;
    const char* play;
    Language stored;
  } cases[] = {{1, "OYNA", Language::Turkish},
               {5, "OYNA", Language::Turkish},
               {-3, "PLAY", Language::English},
               {0, "PLAY", Language::English}};
  for (const Case& c : cases) {
    Lang l;
    l.lc->ChangeLanguage(c.v);
    EXPECT_EQ(l.play->text, c.play) << c.v;
    EXPECT_EQ(l.w.prefs->getInt("lng", 9), static_cast<int>(c.stored)) << c.v;
    EXPECT_EQ(l.help->lng, c.stored) << c.v;
  }
}

TEST(Language, ALabelWithoutATranslationForTheLanguageKeepsWhatItShows) {
  Lang l;
  l.lc->ChangeLanguage(1);
  EXPECT_EQ(l.store->text, "MAĞAZA");
  l.lc->ChangeLanguage(0);
  EXPECT_EQ(l.play->text, "PLAY");
  EXPECT_EQ(l.store->text, "MAĞAZA");  // no English entry: the Turkish text stays
}

TEST(Language, FontsPerLanguageFallBackToTheDefault) {
  struct Case {
    bool englishEntry, emptyHolders;
    int language;
    bool expectEnglishFont;  // else the default
  } cases[] = {
      {true, false, 0, true},
      {false, false, 0, false},  // no entry for English: labels and tips get the default
      {true, true, 0, false},    // no labels: the lookup never runs, the tips get the default
  };
  for (const Case& c : cases) {
    Lang l;
    if (!c.englishEntry) l.lc->fontSettings.erase(l.lc->fontSettings.begin());
    if (c.emptyHolders) l.lc->textHolders.clear();
    l.lc->ChangeLanguage(c.language);
    const kl::Font* want = c.expectEnglishFont ? l.english.get() : l.fallback.get();
    EXPECT_EQ(l.help->font.get(), want) << c.englishEntry << c.emptyHolders;
    // With the list cleared the switch no longer reaches the play label, so its font would prove
    // nothing.
    if (!c.emptyHolders) {
      EXPECT_EQ(l.play->font.get(), want) << c.englishEntry;
    }
    EXPECT_EQ(l.w.prefs->getInt("lng", 9), 0);
  }
  Lang t;
  t.lc->ChangeLanguage(1);
  EXPECT_EQ(t.play->font.get(), t.turkish.get());
  EXPECT_EQ(t.help->font.get(), t.turkish.get());
}

// The maximum is the larger of the label's own size and 18: 14 gives 18, 30 stays 30. fontSize
// itself is left alone, so a second switch works from the same number.
TEST(Language, TranslatedLabelsGetBestFitUpToTheirSizeAndAtLeast18) {
  struct Case {
    int size, maximum;
  } cases[] = {{14, 18}, {18, 18}, {19, 19}, {30, 30}};
  for (const Case& c : cases) {
    Lang l;
    l.play->fontSize = c.size;
    l.play->bestFit = false;
    l.lc->ChangeLanguage(1);
    EXPECT_TRUE(l.play->bestFit);
    EXPECT_EQ(l.play->maxSize, c.maximum) << c.size;
    EXPECT_EQ(l.play->fontSize, c.size);
  }
}

TEST(Language, TheAAndDKeysSwitchAndDWinsInTheSameFrame) {
  struct Case {
    std::vector<std::string> keys;
    const char* play;
  } cases[] = {{{"D"}, "OYNA"}, {{"A"}, "PLAY"}, {{"A", "D"}, "OYNA"}, {{"D", "A"}, "OYNA"}};
  for (const Case& c : cases) {
    Lang l;
    // The authored text is already "PLAY", so without this line the A row would pass even if the
    // key did nothing.
    l.play->text = "?";
    l.w.frames(1);
    l.w.engine.input().keysPressed = c.keys;
    l.w.frames(1);
    EXPECT_EQ(l.play->text, c.play) << c.keys.size();
  }
}

TEST(Language, AStoredLanguageIsAppliedAtStartAndShownInTheDropdown) {
  Lang l;
  l.lc->helpCs = nullptr;  // found by the start sequence
  kl::Dropdown& d = l.w.scene().createObject("Dropdown").addComponent<kl::Dropdown>();
  // The dropdown's value is the language number, so the options have to follow that order: English
  // 0, Turkish 1.
  d.options = {"English", "Türkçe"};
  l.lc->languageDropdown = &d;
  // Marks the language as chosen; a stored "lng" alone is not applied, as the test with a level
  // scene below shows.
  l.w.prefs->setInt("startingLanguage", 1);
  l.w.prefs->setInt("lng", 1);
  l.w.frames(1);
  EXPECT_EQ(l.play->text, "OYNA");
  EXPECT_EQ(d.value, 1);
  EXPECT_EQ(l.lc->helpCs.get(), l.help);
  EXPECT_EQ(l.help->lng, Language::Turkish);
}

// The first run: the panel is the second-to-last child of the container's object.
struct FirstRun : Lang {
  GameWorld& g = w;
  kl::GameObject* panel = nullptr;
  kl::GameObject* buttons = nullptr;
  std::unique_ptr<kl::Template> button;
  SceneFromIndex source;

  explicit FirstRun(int buildIndex) : Lang(buildIndex) {
    kl::Scene& s = w.scene();
    kl::GameObject& own = lc->gameObject();
    panel = &s.createObject("LanguagePanel", &own);
    buttons = &s.createObject("Buttons", panel);
    // Children count in creation order: of the two, the panel is 0 and this one 1, which makes the
    // panel second to last. One more child added after it would move the panel out of that place.
    s.createObject("Last", &own);
    panel->setActive(false);
    // The button's label sits on its first child, where the test below reads it; the "?" gives way
    // to the language's name.
    button = w.makeTemplate("LanguageButton", [&](kl::GameObject& root) {
      root.addComponent<kl::Button>();
      w.prototypes.createObject("Text", &root).addComponent<kl::Label>().text = "?";
    });
    lc->languageButtonPrefab = button.get();
    w.engine.setSceneSource(&source);
  }
};

TEST(Language, TheFirstRunShowsTheLanguagePanelAndAPickStoresItAndReloadsTheMenu) {
  for (int pick : {0, 1}) {
    FirstRun f(0);
    f.w.frames(1);
    ASSERT_TRUE(f.panel->activeSelf());
    // The children are dereferenced below, so a wrong count has to stop the test here.
    ASSERT_EQ(f.buttons->transform().childCount(), 2u);
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(f.buttons->transform().child(i)->child(0)->gameObject().getComponent<kl::Label>()->text,
                i == 0 ? "English" : "Turkish");
    EXPECT_EQ(f.play->text, "PLAY");  // the menu's texts stay as authored until a pick
    // The click itself writes both keys, which are read before another frame runs; the reload is
    // looked for after one.
    f.buttons->transform().child(pick)->gameObject().getComponent<kl::Button>()->click();
    EXPECT_EQ(f.w.prefs->getInt("lng", 9), pick);
    EXPECT_EQ(f.w.prefs->getInt("startingLanguage", 0), 1);
    f.w.frames(1);
    EXPECT_EQ(f.source.asked, 0);
  }
}

// Build index 1 is a level. "lng" says Turkish but startingLanguage is not set, so neither the
// translation nor the panel appears, and no scene is loaded.
TEST(Language, ALevelStartedBeforeALanguageIsChosenShowsItsAuthoredTextsAndNoPanel) {
  FirstRun f(1);
  f.w.prefs->setInt("lng", 1);
  f.w.frames(2);
  EXPECT_FALSE(f.panel->activeSelf());
  EXPECT_EQ(f.buttons->transform().childCount(), 0u);
  EXPECT_EQ(f.play->text, "PLAY");
  EXPECT_EQ(f.source.asked, -1);
}

}  // namespace

namespace {

// Checks two helpers in turn: boxOf works out a label's size from its anchors and size delta, and
// overflow returns 0 for a text that fits and a positive number for one that does not, even when
// shrunk.
TEST(TranslationCheck, ATextThatCannotShrinkIntoItsBoxOverflows) {
  GameWorld w;
  kl::Scene& s = w.scene();
  kl::GameObject& canvas = s.createObject("Canvas");
  canvas.addComponent<kl::Canvas>();
  canvas.addComponent<kl::Rect>();
  kl::GameObject& o = s.createObject("Label", &canvas);
  auto& r = o.addComponent<kl::Rect>();
  r.setSizeDelta({200.f, 40.f});
  kl::Label& l = o.addComponent<kl::Label>();
  l.fontSize = 24;
  EXPECT_EQ(translationCheck::boxOf(o), kl::Vec2(200.f, 40.f));
  r.setAnchorMin({0.f, 0.f});
  r.setAnchorMax({1.f, 0.f});
  // The width is the anchor span of the parent plus the size delta: 1 * 1280 - 80 = 1200. The
  // vertical anchors coincide, so the height is the delta alone, 40.
  r.setSizeDelta({-80.f, 40.f});
  EXPECT_EQ(translationCheck::boxOf(o), kl::Vec2(1200.f, 40.f));  // stretched across the 1280 reference
  r.setAnchorMax({0.f, 0.f});
  r.setSizeDelta({200.f, 40.f});
  const kl::Vec2 box = translationCheck::boxOf(o);
  EXPECT_EQ(translationCheck::overflow(l, nullptr, "OYNA", 24, box), 0.f);
  EXPECT_GT(translationCheck::overflow(l, nullptr, "İPUÇLARINI SIFIRLA İPUÇLARINI SIFIRLA İPUÇLARINI SIFIRLA", 24, box),
            0.f);
}

}  // namespace
