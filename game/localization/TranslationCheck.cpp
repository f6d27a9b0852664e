/*
 * Checks the texts of built scenes for missing translations and for wording too large for its
 * label, and adds each finding to an error list without stopping. checkBuildList() goes through a
 * scene in four passes: listed labels, unlisted labels that contain words, phrases, and tips. For
 * the fit, boxOf() derives a label's size from its chain of parents, and overflow() lays the text
 * out in that box with the size ceiling LanguageContainer uses at run time. The first pass must
 * precede the second, which relies on the set of labels it collects.
 */
#include "game/localization/TranslationCheck.h"

#include "engine/content/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextLayout.h"
#include "game/localization/HelpCs.h"
#include "game/localization/LanguageContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace translationCheck {

namespace {

using Language = LanguageContainer::Language;

constexpr int kReadableSize = 16;

std::string languageName(Language l) { return std::string(kLanguageNames[static_cast<int>(l)]); }

// Words: two letters in a row (Latin, Turkish's included), so "x1", "+%0" and "▼" are not.
bool hasWords(const std::string& text) {
  int run = 0;
  // No increment here: nextCodepoint() moves i past the character it reads. In "x1" the run
  // reaches 1 and drops back to 0; "Go" reaches 2 and counts as words.
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = kl::nextCodepoint(text, i);
    const bool letter =
        (c < 0x80 && std::isalpha(static_cast<int>(c))) || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
    run = letter ? run + 1 : 0;
    if (run >= 2) return true;
  }
  return false;
}

// Follows the choice ChangeLanguage() makes: the first entry for the language wins, else the
// default font. An entry whose font is empty gives null, not the default; overflow() then uses the
// fallback font.
const kl::Font* fontFor(const LanguageContainer& lc, Language l) {
  for (const LanguageContainer::Fonts& f : lc.fontSettings)
    if (f.language == l) return f.font.get();
  return lc.defaultFont.get();
}

std::string describe(float by, kl::Vec2 box, int minSize) {
  char s[128];
  // The excess is rounded up, so an overflow of 0.2 is reported as 1 and never as 0.
  std::snprintf(s, sizeof s, "overflows its %gx%g box by %g at the best-fit limit (size %d)",
                static_cast<double>(box.x), static_cast<double>(box.y), std::ceil(static_cast<double>(by)), minSize);
  return s;
}

}  // namespace

// Works from the root down: the parent's size is computed first by recursion, then the share
// between the anchors is taken and sizeDelta added. In a parent 400 wide, anchors 0 to 1 with a
// sizeDelta of -20 give 380; equal anchors with a sizeDelta of 40 give 40. Negative results become
// 0, and an object without a Rect has size 0.
kl::Vec2 boxOf(const kl::GameObject& o) {
  const kl::Rect* r = o.getComponent<kl::Rect>();
  if (!r) return kl::Vec2(0.f);
  if (const kl::Canvas* c = o.getComponent<kl::Canvas>()) {
    const kl::Transform* p = o.transform().parent();
    // A canvas counts as a root when no Rect sits directly above it; a nested one is sized like
    // any other rect.
    if (!p || !p->gameObject().getComponent<kl::Rect>())
      return c->renderMode() == kl::RenderMode::ScreenSpace ? c->referenceResolution
                                                            : glm::max(r->sizeDelta(), kl::Vec2(0.f));
  }
  const kl::Transform* parent = o.transform().parent();
  if (!parent) return glm::max(r->sizeDelta(), kl::Vec2(0.f));
  const kl::Vec2 area = boxOf(parent->gameObject());
  if (const auto* group = parent->gameObject().getComponent<kl::LayoutGroup>(); group && !r->ignoreLayout()) {
    std::vector<const kl::Rect*> children;
    std::size_t at = 0;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
      const kl::GameObject& c = parent->child(i)->gameObject();
      const kl::Rect* cr = c.getComponent<kl::Rect>();
      // Inactive siblings take no slot, but the object itself is kept even when inactive, so that
      // its own box can be found.
      if (!cr || cr->ignoreLayout() || (!c.activeSelf() && &c != &o)) continue;
      // An index into children, not into the parent's child list: with child 0 inactive and this
      // object as child 2, it is 1.
      if (&c == &o) at = children.size();
      children.push_back(cr);
    }
    const std::vector<kl::Box> boxes = group->arrange(children, kl::Box{kl::Vec2(0.f), area});
    if (at < boxes.size()) return boxes[at].size;
  }
  return glm::max(area * (r->anchorMax() - r->anchorMin()) + r->sizeDelta(), kl::Vec2(0.f));
}

float overflow(const kl::Label& label, const kl::Font* font, const std::string& text, int maxSize, kl::Vec2 box) {
  // Works on the label's own settings with the size range replaced. For a label with minSize 10
  // and a maxSize of 18 the range is 16 to 18; a minSize of 30 is lowered to 18, so the range
  // cannot turn upside down.
  kl::TextSettings s = label.settings();
  s.bestFit = true;
  s.maxSize = maxSize;
  // Best fit may shrink a text, but not below a size still read on a phone.
  s.minSize = std::min(std::max(s.minSize, kReadableSize), maxSize);
  s.truncate = false;
  const kl::TextLayout t = kl::layoutText(font ? font : kl::Font::fallback(), text, s, box);
  if (t.fits) return 0.f;
  // A widest line of 230 and a height of 40 in a 200x50 box give max(30, -10, 1) = 30. When
  // nothing sticks out but the layout still does not fit, the 1 keeps the result above 0, which
  // callers take as failure.
  float width = 0.f;
  for (const kl::TextLine& line : t.lines) width = std::max(width, line.width);
  // A word broken inside counts as too wide even when the pieces fit.
  return std::max({width - box.x, t.extent.y - box.y, 1.f});
}

void checkBuildList(const std::vector<kl::ContentDatabase::BuiltScene>& scenes, kl::ContentErrors& errors) {
  for (const auto& [path, scene] : scenes) {
    std::set<const kl::Label*> listed;
    for (const LanguageContainer* lc : scene->findAll<LanguageContainer>(true)) {
      for (std::size_t k = 0; k < lc->textHolders.size(); ++k) {
        const LanguageContainer::Texts& entry = lc->textHolders[k];
        const kl::Label* label = entry.txt.get();
        const std::string where = lc->gameObject().path() + " textHolders/" + std::to_string(k);
        if (!label) {
          errors.add(path, where, "names no label");
          continue;
        }
        // Recorded before the translations are checked, so a label lacking one is reported for
        // that and not again as unlisted.
        listed.insert(label);
        const std::string name = "label " + label->gameObject().path();
        const kl::Vec2 box = boxOf(label->gameObject());
        for (int l = 0; l < LanguageContainer::kLanguageCount; ++l) {
          const Language lang = static_cast<Language>(l);
          // Takes the first entry for the language, the same one ChangeLanguage() would put on the
          // label.
          const auto t = std::find_if(entry.translations.begin(), entry.translations.end(),
                                      [&](const LanguageContainer::Translations& x) { return x.language == lang; });
          if (t == entry.translations.end()) {
            errors.add(path, where, name + " has no " + languageName(lang) + " text");
            continue;
          }
          const float by = overflow(*label, fontFor(*lc, lang), t->translation,
                                    LanguageContainer::bestFitMaximum(label->fontSize), box);
          if (by > 0.f)
            errors.add(path, where,
                       name + " in " + languageName(lang) + " \"" + t->translation + "\" " +
                           describe(by, box, std::max(label->minSize, kReadableSize)));
        }
      }
    }
    for (const kl::Label* label : scene->findAll<kl::Label>(true))
      if (!listed.count(label) && hasWords(label->text))
        errors.add(path, label->gameObject().path(),
                   "label \"" + label->text + "\" has words but no LanguageContainer lists it for translation");
    for (const LanguageContainer* lc : scene->findAll<LanguageContainer>(true))
      for (std::size_t k = 0; k < lc->phrases.size(); ++k)
        for (int l = 0; l < LanguageContainer::kLanguageCount; ++l) {
          // An English entry is required too, although phrase() would fall back to the phrase's
          // own text.
          const auto& tr = lc->phrases[k].translations;
          if (std::none_of(tr.begin(), tr.end(), [&](const auto& x) { return static_cast<int>(x.language) == l; }))
            errors.add(
                path, lc->gameObject().path() + " phrases/" + std::to_string(k),
                "phrase \"" + lc->phrases[k].text + "\" has no " + languageName(static_cast<Language>(l)) + " text");
        }
    const std::vector<LanguageContainer*> containers = scene->findAll<LanguageContainer>(true);
    for (const HelpCs* help : scene->findAll<HelpCs>(true)) {
      const kl::Label* label = help->messageBoxText.get();
      // Without a label the tips are still checked for missing translations; just the fit is
      // skipped.
      const kl::Vec2 box = label ? boxOf(label->gameObject()) : kl::Vec2(0.f);
      for (std::size_t si = 0; si < help->helps.size(); ++si)
        for (std::size_t ti = 0; ti < help->helps[si].help.size(); ++ti) {
          const HelpCs::Help& tip = help->helps[si].help[ti];
          // Such a tip shows no message box, so it has no text to translate or fit.
          if (tip.explanation.empty()) continue;
          const std::string where =
              help->gameObject().path() + " helps/" + std::to_string(si) + "/help/" + std::to_string(ti);
          for (int l = 0; l < LanguageContainer::kLanguageCount; ++l) {
            const Language lang = static_cast<Language>(l);
            const std::string& text = HelpCs::textOf(tip, lang);
            // Compares addresses, not wording: textOf() returns the explanation itself when it
            // finds no translation, while a translation that reads the same still counts as
            // present. For English the explanation is a valid text.
            if (lang != Language::English && &text == &tip.explanation) {
              errors.add(path, where, "tip \"" + tip.explanation + "\" has no " + languageName(lang) + " text");
              continue;
            }
            if (!label) continue;
            // The scene's first container decides the font for all tips; without one the label's
            // own font is measured.
            const kl::Font* font = containers.empty() ? label->usedFont() : fontFor(*containers.front(), lang);
            // Markers are turned into line breaks first, as SetMessageBox() does, so the measured
            // text is the one shown.
            const float by = overflow(*label, font, HelpCs::withLineBreaks(text),
                                      LanguageContainer::bestFitMaximum(label->fontSize), box);
            if (by > 0.f)
              errors.add(path, where,
                         "tip in " + languageName(lang) + " \"" + text + "\" " +
                             describe(by, box, std::max(label->minSize, kReadableSize)));
          }
        }
    }
  }
}

}  // namespace translationCheck
