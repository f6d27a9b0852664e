/*
 * Builds the level map in one pass as the component is created, world by world and level by level.
 * Each button gets its zero-based ids here, the same pair the menu controller later reads from a
 * tapped button to find the scene.
 */
#include "game/menu/LevelMapBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Label.h"
#include "game/profile/levelHandler.h"

namespace {
// With deep false, b is ignored and the label is looked for on child a itself; a missing child or
// label gives nullptr, which callers skip.
kl::Label* labelAt(kl::Transform& t, std::size_t a, std::size_t b, bool deep) {
  kl::Transform* c = t.child(a);
  if (c && deep) c = c->child(b);
  return c ? c->gameObject().getComponent<kl::Label>() : nullptr;
}
}  // namespace

void LevelMapBuilder::fields(kl::Fields& f) {
  Component::fields(f);
  f("worlds", worlds);
  f("worldPanel", worldPanel);
  f("levelButton", levelButton);
  f("worldTitles", worldTitles);
}

void LevelMapBuilder::created() {
  const Worlds* w = worlds.get();
  const kl::Template* panelT = worldPanel.get();
  const kl::Template* buttonT = levelButton.get();
  if (!w || !panelT || !buttonT) {
    kl::diagnostic("LevelMapBuilder on " + gameObject().path() + " needs worlds, worldPanel and levelButton");
    return;
  }
  for (int wi = 0; wi < w->GetWorldCount(); ++wi) {
    kl::GameObject& panel = scene().instantiate(*panelT, &gameObject());
    panel.setName("World" + std::to_string(wi));
    // With a single title, world 0 takes it and world 1 falls back to "WORLD 2".
    const std::string title = wi < static_cast<int>(worldTitles.size()) ? worldTitles[static_cast<std::size_t>(wi)]
                                                                        : "WORLD " + std::to_string(wi + 1);
    if (kl::Label* l = labelAt(panel.transform(), 0, 0, false)) l->setText(title);
    kl::Transform* levels = panel.transform().child(1);
    // This ends the whole build, since later panels come from the same template and would fail
    // alike.
    if (!levels) {
      kl::diagnostic("LevelMapBuilder: the world panel template has no child 1 for the level buttons");
      return;
    }
    for (int li = 0; li < w->GetWorldLenght(wi); ++li) {
      kl::GameObject& button = scene().instantiate(*buttonT, &levels->gameObject());
      button.setName("Level" + std::to_string(li));
      if (levelHandler* h = button.getComponent<levelHandler>()) {
        h->worldID = wi;
        h->levelID = li;
      }
      if (kl::Label* l = labelAt(button.transform(), 0, 1, true)) l->setText(std::to_string(li + 1));
    }
  }
}
