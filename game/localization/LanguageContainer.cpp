/*
 * Puts one language on a scene's labels and tips and keeps the choice in the preferences.
 * started() branches on "startingLanguage": at 1 it applies the stored "lng" through
 * ChangeLanguage(), otherwise scene 0 gets a panel of language buttons. A click there stores the
 * pick, sets "startingLanguage" to 1 and loads scene 0 again. phrase() serves code that writes its
 * own texts; it follows applied_, which ChangeLanguage() sets, and reads the preferences while
 * that is still -1.
 */
#include "game/localization/LanguageContainer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "game/common/Services.h"
#include "game/localization/HelpCs.h"

#include <algorithm>

void LanguageContainer::Translations::fields(kl::Fields& f) {
  f("language", language);
  f("translation", translation);
}

void LanguageContainer::Texts::fields(kl::Fields& f) {
  f("txt", txt);
  f("translations", translations);
}

void LanguageContainer::Phrase::fields(kl::Fields& f) {
  f("text", text);
  f("translations", translations);
}

void LanguageContainer::Fonts::fields(kl::Fields& f) {
  f("language", language);
  f("font", font);
}

void LanguageContainer::fields(kl::Fields& f) {
  Component::fields(f);
  f("languageButtonPrefab", languageButtonPrefab);
  f("languageDropdown", languageDropdown);
  f("defaultFont", defaultFont);
  f("fontSettings", fontSettings);
  f("textHolders", textHolders);
  f("phrases", phrases);
}

void LanguageContainer::methods(kl::Methods& m) { m("ChangeLanguage", &LanguageContainer::ChangeLanguage); }

void LanguageContainer::ChangeLanguage(int v) {
  kl::Font* font = defaultFont.get();
  // Out-of-range values land on the nearest language: -1 becomes 0 (English), 5 becomes 1
  // (Turkish).
  const Language lang = static_cast<Language>(std::clamp(v, 0, kLanguageCount - 1));
  for (const Texts& entry : textHolders) {
    kl::Label* label = entry.txt.get();
    // Starts from the label's current text, so an entry without a translation for this language
    // leaves the wording unchanged.
    std::string text = label ? label->text : std::string();
    for (const Translations& t : entry.translations)
      if (t.language == lang) {
        text = t.translation;
        break;
      }
    // The font is looked up per label, so an empty list leaves the tips with the default font.
    for (const Fonts& fs : fontSettings)
      if (fs.language == lang) {
        font = fs.font.get();
        break;
      }
    // Skipped only after the font lookup: an entry without a label can still supply the font that
    // the tips receive below.
    if (!label) continue;
    label->setText(std::move(text));
    label->font = font;
    label->setBestFit(true);
    label->setMaxSize(bestFitMaximum(label->fontSize));
  }
  // From here on phrase() answers in this language instead of consulting the preferences.
  applied_ = static_cast<int>(lang);
  if (HelpCs* h = helpCs.get()) h->ChangeLanguage(lang, font);
  if (kl::Preferences* p = game::preferences(*this)) p->setInt("lng", static_cast<int>(lang));
}

std::string LanguageContainer::phrase(const kl::Component& from, const std::string& english) {
  // Templates copied at run time may bring containers of their own: the first that knows the
  // phrase answers.
  for (const LanguageContainer* lc : from.scene().findAll<LanguageContainer>(true))
    for (const Phrase& ph : lc->phrases) {
      if (ph.text != english) continue;
      // Before any ChangeLanguage() call, a stored "startingLanguage" of 1 with "lng" 1 gives
      // Turkish; with "startingLanguage" 0 the result is English whatever "lng" holds.
      int lang = lc->applied_;
      if (lang < 0) {
        const kl::Preferences* p = game::preferences(*lc);
        lang = p && p->getInt("startingLanguage", 0) == 1 ? std::clamp(p->getInt("lng", 0), 0, kLanguageCount - 1) : 0;
      }
      for (const Translations& t : ph.translations)
        if (static_cast<int>(t.language) == lang) return t.translation;
      // The first matching phrase ends the search even when it lacks the language; later
      // containers are not asked.
      return english;
    }
  return english;
}

void LanguageContainer::started() {
  kl::Preferences* prefs = game::preferences(*this);
  if (!prefs) return;
  if (prefs->getInt("startingLanguage", 0) == 1) {
    // Must come before ChangeLanguage(), which reaches the tips through this reference.
    helpCs = scene().findFirst<HelpCs>();
    const int a = prefs->getInt("lng", 0);
    ChangeLanguage(a);
    if (kl::Dropdown* d = languageDropdown.get()) d->setValue(a);
    return;
  }
  if (engine().activeSceneIndex() != 0) return;
  showLanguagePanel();
}

void LanguageContainer::showLanguagePanel() {
  kl::Transform& own = gameObject().transform();
  // Of five children this is the one at index 3. The count check keeps the index from dropping
  // below 0.
  kl::Transform* panel = own.childCount() >= 2 ? own.child(own.childCount() - 2) : nullptr;
  kl::Transform* container = panel ? panel->child(0) : nullptr;
  const kl::Template* prefab = languageButtonPrefab.get();
  // A container without a button template (one a template brings along) has no panel to show.
  if (!prefab) return;
  if (!container) {
    kl::diagnostic("LanguageContainer on " + gameObject().path() +
                   " needs a language panel: its second-to-last child, with a button container as its first child");
    return;
  }
  panel->gameObject().setActive(true);
  for (int i = 0; i < kLanguageCount; ++i) {
    // Button i is labelled with kLanguageNames[i] and stores i as "lng", so the names must stay in
    // the order of the Language values.
    kl::GameObject& b = scene().instantiate(*prefab, &container->gameObject());
    if (kl::Transform* c = b.transform().child(0))
      if (auto* l = c->gameObject().getComponent<kl::Label>()) l->setText(std::string(kLanguageNames[i]));
    auto* button = b.getComponent<kl::Button>();
    if (!button) {
      kl::diagnostic("LanguageContainer: languageButtonPrefab has no Button on its root");
      continue;
    }
    // Holds a Ref instead of a bare pointer, so a click after this container is gone finds it
    // empty and does nothing.
    button->addListener([self = kl::Ref<LanguageContainer>(this), i] {
      LanguageContainer* c = self.get();
      kl::Preferences* p = c ? game::preferences(*c) : nullptr;
      if (!p) return;
      p->setInt("lng", i);
      c->engine().loadScene(0);
      p->setInt("startingLanguage", 1);
    });
  }
}

void LanguageContainer::update() {
  const kl::Input& in = engine().input();
  // Both keys store "lng" through ChangeLanguage() but leave "startingLanguage" alone, so they do
  // not count as the first pick that ends the language panel.
  if (in.keyPressed("A")) ChangeLanguage(static_cast<int>(Language::English));
  if (in.keyPressed("D")) ChangeLanguage(static_cast<int>(Language::Turkish));
}
