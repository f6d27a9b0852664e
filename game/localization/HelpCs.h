#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Methods.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "game/localization/LanguageContainer.h"

#include <string>
#include <vector>

/// First-time tips. Holds the scene's tip sets; when the scene starts with a language chosen, the
/// main menu shows set 0 on the first visit and set 1 on the second ("help1", "help2"), the first
/// level (build index 1) its set 0 once ("help3"); the flag is written as the set starts. A tip
/// fires its event, waits its timer in real time (also while the game is paused), shows its
/// highlight and its text in the message box (the parent of messageBoxText) and then the next
/// button, whose click moves on; the click on the last tip ends the set.
class HelpCs : public kl::Component {
 public:
  using Language = LanguageContainer::Language;

  struct Translations {
    Language language = Language::Turkish;
    std::string translation;
    void fields(kl::Fields& f);
  };
  struct Help {
    kl::Ref<kl::GameObject> sceneObject;
    std::string explanation;
    std::vector<Translations> translations;
    float timer = 0.f;
    std::vector<kl::SceneCall> func;
    void fields(kl::Fields& f);
  };
  struct Helps {
    std::vector<Help> help;
    void fields(kl::Fields& f);
  };

  // Authored.
  kl::Ref<kl::GameObject> helpNextButton;
  kl::Ref<kl::Label> messageBoxText;
  std::vector<Helps> helps;
  // Code.
  kl::Vec2 index{0.f, 0.f};  // x: the running set, y: the tip on show (-1 before the first)
  Language lng = Language::English;
  kl::Ref<kl::Font> font;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;

  /// Runs tip set `id` from its first tip; an id with no set does nothing.
  void StartHelping(int id);
  /// Clears the tip on show and brings up the next one of the running set (or ends it).
  void NextTip();
  /// Hides the message box, or shows it with the current tip's text in the tips' language.
  void SetMessageBox(bool on);
  /// Language and font of the tips from the next tip shown (empty font: the label's own).
  void ChangeLanguage(Language ln, kl::Font* fnt);
  /// The text a label shows for a tip: "newLine" markers become line breaks, also inside words.
  static std::string withLineBreaks(std::string text);
  /// The tip's text in `ln`: the explanation, or the last translation for `ln`.
  static const std::string& textOf(const Help& tip, Language ln);

 private:
  kl::Task tipSequence();
  Help* tipAt(kl::Vec2 at);
  void showObject(const kl::Ref<kl::GameObject>& o, bool on);
};
