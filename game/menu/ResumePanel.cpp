/*
 * Shows or hides the resume offer according to the engine's ResumeOffer module, which holds the
 * state; the panel keeps none of its own and passes the player's answer back.
 */
#include "game/menu/ResumePanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "game/replay/Battle.h"

namespace {

void show(const kl::Ref<kl::GameObject>& o, bool on) {
  if (kl::GameObject* g = o.get()) g->setActive(on);
}

}  // namespace

void ResumePanel::fields(kl::Fields& f) {
  f("panel", panel);
  f("choice", choice);
  f("resuming", resuming);
}

void ResumePanel::methods(kl::Methods& m) {
  m("Resume", &ResumePanel::Resume);
  m("Discard", &ResumePanel::Discard);
}

void ResumePanel::started() {
  const game::ResumeOffer* offer = engine().module<game::ResumeOffer>();
  // A missing module counts as nothing to resume.
  show(panel, offer && offer->resumable());
  show(choice, true);
  show(resuming, false);
}

void ResumePanel::Resume() {
  game::ResumeOffer* offer = engine().module<game::ResumeOffer>();
  // Asked again at the press, so an offer that has lapsed since the start closes the panel instead
  // of leaving it on the resuming text.
  if (!offer || !offer->resumable()) {
    show(panel, false);
    return;
  }
  show(choice, false);
  show(resuming, true);
  offer->acceptResume();
}

void ResumePanel::Discard() {
  if (game::ResumeOffer* offer = engine().module<game::ResumeOffer>()) offer->declineResume();
  show(panel, false);
}
