#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

/// The main menu's offer of the battle the game was killed in: when the run found the journal
/// of an unfinished battle, `panel` shows as the menu starts ("Resume battle"). Resume hides
/// `choice` (the text and the buttons), shows `resuming` and accepts: the battle is replayed to
/// where it was and handed over paused. Discard removes the journal and closes the panel.
class ResumePanel : public kl::Component {
 public:
  kl::Ref<kl::GameObject> panel;
  kl::Ref<kl::GameObject> choice;
  kl::Ref<kl::GameObject> resuming;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;

  void Resume();
  void Discard();
};
