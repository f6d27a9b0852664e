#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace kl {
class Scene;
}

namespace game {

/// True once the battle of `scene` has ended: the win panel or the fail panel was reached.
bool battleFinished(kl::Scene& scene);

/// The same question every frame without a walk over the scene: the battle's statistics are
/// found once, when the scene starts (a scene without a battle never ends one).
class BattleEnd {
 public:
  void watch(kl::Scene& scene);
  bool reached() const;

 private:
  kl::Ref<kl::Component> stats_;
};
/// The battle's own pause (the speed buttons' zero), as the player's pause button sets it;
/// nothing when it is already paused or the scene holds no battle.
void pauseBattle(kl::Scene& scene);
/// The battle's coins, health and turret count, for the log ("coins 120 health 100 turrets 2").
std::string battleSummary(kl::Scene& scene);
/// The data-directory files the scene's persister reads and writes.
std::vector<std::string> persistedFiles(kl::Scene& scene);

/// What the app offers the menu when the game was killed during a battle: the menu shows the
/// offer while resumable() holds; accepting has the battle replayed to where it was and handed
/// over paused (after the frame that accepted), declining removes it.
class ResumeOffer : public kl::EngineModule {
 public:
  virtual bool resumable() const = 0;
  virtual void acceptResume() = 0;
  virtual void declineResume() = 0;
};

}  // namespace game
