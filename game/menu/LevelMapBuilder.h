#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/profile/Worlds.h"

#include <string>
#include <vector>

/// Makes the menu's level map from the campaign: when the menu scene starts (before any
/// component first runs), one copy of `worldPanel` per world of `worlds` under its own object,
/// in world order, and in each one copy of `levelButton` per level of that world. A new world or
/// level in the campaign's assets is thus a new panel or button without editing the scene.
/// World panel shape: child 0 a Label (the world's title), child 1 receives the buttons.
/// Level button shape: a `levelHandler` on its root (given the world and level ids), and at
/// child 0 / child 1 a Label (the level's number, from 1).
class LevelMapBuilder : public kl::Component {
 public:
  kl::Ref<Worlds> worlds;
  kl::Ref<kl::Template> worldPanel;
  kl::Ref<kl::Template> levelButton;
  /// The title of each world panel, by world id; a world without one is titled "WORLD n".
  std::vector<std::string> worldTitles;

  void fields(kl::Fields& f) override;
  void created() override;
};
