#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class HelpCs;

/// A scene's translated texts: puts the chosen language's translation and font on every listed
/// label, passes language and font on to the scene's tips (HelpCs) and stores the choice ("lng").
/// When the scene starts with a language already chosen ("startingLanguage" 1) it applies the
/// stored one; in the main menu before that, it shows the language panel (the second-to-last
/// child of its object, whose first child receives one button per language) and a pick stores
/// the language and reloads the menu. The A and D keys switch to English and Turkish.
class LanguageContainer : public kl::Component {
 public:
  enum class Language : std::int32_t { English = 0, Turkish = 1 };
  static constexpr int kLanguageCount = 2;

  struct Translations {
    Language language = Language::English;
    std::string translation;
    void fields(kl::Fields& f);
  };
  struct Texts {
    kl::Ref<kl::Label> txt;
    std::vector<Translations> translations;
    void fields(kl::Fields& f);
  };
  /// A word or phrase the game's code writes into labels (a turret's name, "Owned"), by its
  /// English text, with its translations.
  struct Phrase {
    std::string text;
    std::vector<Translations> translations;
    void fields(kl::Fields& f);
  };
  struct Fonts {
    Language language = Language::English;
    kl::Ref<kl::Font> font;
    void fields(kl::Fields& f);
  };

  // Authored.
  kl::Ref<kl::Template> languageButtonPrefab;
  kl::Ref<kl::Dropdown> languageDropdown;
  kl::Ref<kl::Font> defaultFont;
  std::vector<Fonts> fontSettings;
  std::vector<Texts> textHolders;
  std::vector<Phrase> phrases;
  // Code: the scene's tips, found when the scene starts with a stored language.
  kl::Ref<HelpCs> helpCs;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;
  void update() override;

  /// Applies language `v` (clamped to the languages) to the labels and the tips, and stores it.
  void ChangeLanguage(int v);
  /// The best-fit ceiling a translated label gets: its authored size, at least 18.
  static int bestFitMaximum(int fontSize) { return fontSize > 18 ? fontSize : 18; }
  /// `english` in the language the scene of `from` shows, from the first LanguageContainer whose
  /// phrases hold it (the English text itself when none does). Before that container has applied
  /// a language, the stored one counts (English until one has been chosen), so a text written
  /// as the scene starts is already in the player's language.
  static std::string phrase(const kl::Component& from, const std::string& english);
  /// The language the labels show: the last one applied, or -1 before any.
  int appliedLanguage() const { return applied_; }

 private:
  void showLanguagePanel();
  int applied_ = -1;
};

inline constexpr std::string_view kLanguageNames[] = {"English", "Turkish"};
constexpr std::span<const std::string_view> enumNames(LanguageContainer::Language) { return kLanguageNames; }
