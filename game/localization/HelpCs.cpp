/*
 * Plays a set of tips one step at a time: StartHelping() selects the set, and each run of
 * tipSequence() advances index.y by one, clears the previous tip and brings up the next. index is
 * the state they share; SetMessageBox() finds its text through it, so index has to move before the
 * box is shown. The next button stays hidden from the start of a step until its tip is up.
 * ChangeLanguage() stores language and font for later texts and leaves the tip on show as it is.
 */
#include "game/localization/HelpCs.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "game/common/Services.h"

#include <algorithm>

void HelpCs::Translations::fields(kl::Fields& f) {
  f("language", language);
  f("translation", translation);
}

void HelpCs::Help::fields(kl::Fields& f) {
  f("sceneObject", sceneObject);
  f("explanation", explanation);
  f("translations", translations);
  f("timer", timer);
  f("func", func);
}

void HelpCs::Helps::fields(kl::Fields& f) { f("help", help); }

void HelpCs::fields(kl::Fields& f) {
  Component::fields(f);
  f("helpNextButton", helpNextButton);
  f("messageBoxText", messageBoxText);
  f("helps", helps);
}

void HelpCs::methods(kl::Methods& m) {
  m("StartHelping", &HelpCs::StartHelping);
  m("NextTip", &HelpCs::NextTip);
  m("SetMessageBox", &HelpCs::SetMessageBox);
}

// Returning before a language is chosen writes no flag, so the tips stay due for a later start.
// The else-if lets one start of scene 0 play at most one set.
void HelpCs::started() {
  kl::Preferences* p = game::preferences(*this);
  if (!p || p->getInt("startingLanguage", 0) == 0) return;
  kl::log("not returned");
  const int scene = engine().activeSceneIndex();
  if (scene == 0) {
    if (p->getInt("help1", 0) == 0) {
      StartHelping(0);
      p->setInt("help1", 1);
    } else if (p->getInt("help2", 0) == 0) {
      StartHelping(1);
      p->setInt("help2", 1);
    }
  } else if (scene == 1 && p->getInt("help3", 0) == 0) {
    StartHelping(0);
    p->setInt("help3", 1);
  }
}

// Null for a y of -1 (before the first tip) and for a y equal to the tip count (after the last),
// which is how callers notice both ends. The pointer goes into helps and is valid until those
// vectors change.
HelpCs::Help* HelpCs::tipAt(kl::Vec2 at) {
  const int set = static_cast<int>(at.x), tip = static_cast<int>(at.y);
  if (set < 0 || set >= static_cast<int>(helps.size())) return nullptr;
  std::vector<Help>& tips = helps[static_cast<std::size_t>(set)].help;
  if (tip < 0 || tip >= static_cast<int>(tips.size())) return nullptr;
  return &tips[static_cast<std::size_t>(tip)];
}

void HelpCs::showObject(const kl::Ref<kl::GameObject>& o, bool on) {
  if (kl::GameObject* g = o.get()) g->setActive(on);
}

void HelpCs::StartHelping(int id) {
  // A negative id names no set either.
  if (id < 0 || static_cast<int>(helps.size()) < id + 1) return;
  showObject(helpNextButton, true);
  // -1 because tipSequence() adds one before it looks the tip up, so the first step lands on tip
  // 0.
  index = kl::Vec2(static_cast<float>(id), -1.f);
  startRoutine(tipSequence());
}

void HelpCs::NextTip() { startRoutine(tipSequence()); }

kl::Task HelpCs::tipSequence() {
  showObject(helpNextButton, false);
  // Only a tip that is on show (a set that has ended has none) hides its highlight.
  if (index.y >= 0.f)
    if (Help* on = tipAt(index)) showObject(on->sceneObject, false);
  SetMessageBox(false);
  // For a set of two tips y runs -1, 0, 1, 2 and then stays at 2, where tipAt() finds nothing. A
  // set index outside helps counts as empty.
  const int set = static_cast<int>(index.x);
  const int count = set >= 0 && set < static_cast<int>(helps.size())
                        ? static_cast<int>(helps[static_cast<std::size_t>(set)].help.size())
                        : 0;
  // Past the end the tip stays one beyond the last, so another press changes nothing.
  index.y = std::min(index.y + 1.f, static_cast<float>(count));
  Help* tip = tipAt(index);
  if (!tip) {
    SetMessageBox(false);
    showObject(helpNextButton, false);
    co_return;
  }
  kl::invokeAll(tip->func);
  const float wait = tip->timer;
  if (wait > 0.f) co_await kl::waitRealtime(wait);
  // The event or the wait may have changed the sets; look the tip up again.
  tip = tipAt(index);
  if (!tip) co_return;
  showObject(tip->sceneObject, true);
  // A tip without an explanation shows its highlight and the next button but no box.
  SetMessageBox(!tip->explanation.empty());
  showObject(helpNextButton, true);
}

// Returns a reference into `tip`, not a copy. Its address tells a caller whether a translation was
// found or the explanation stood in.
const std::string& HelpCs::textOf(const Help& tip, Language ln) {
  const std::string* text = &tip.explanation;
  for (const Translations& t : tip.translations)
    if (t.language == ln) text = &t.translation;
  return *text;
}

std::string HelpCs::withLineBreaks(std::string text) {
  static constexpr std::string_view kMarker = "newLine";
  // The search resumes just behind the inserted break: in "onenewLinetwo" the marker at 3 becomes
  // one character and the next search starts at 4.
  for (std::size_t at = text.find(kMarker); at != std::string::npos; at = text.find(kMarker, at + 1))
    text.replace(at, kMarker.size(), "\n");
  return text;
}

void HelpCs::SetMessageBox(bool on) {
  kl::Label* label = messageBoxText.get();
  kl::Transform* box = label ? label->gameObject().transform().parent() : nullptr;
  if (!on) {
    if (box) box->gameObject().setActive(false);
    return;
  }
  if (box) box->gameObject().setActive(true);
  const Help* tip = tipAt(index);
  // The box is already visible at this point; with no tip at index the label keeps the text it
  // has.
  if (!label || !tip) return;
  if (kl::Font* f = font.get()) label->font = f;
  label->setBestFit(true);
  label->setMaxSize(LanguageContainer::bestFitMaximum(label->fontSize));
  label->setText(withLineBreaks(textOf(*tip, lng)));
}

void HelpCs::ChangeLanguage(Language ln, kl::Font* fnt) {
  lng = ln;
  font = fnt;
}
