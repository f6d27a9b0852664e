/*
 * Answers questions about a battle from the components found in its scene: whether it is over, its
 * figures, and its persisted files. The one-off check and the per-frame check share one test, so
 * they cannot disagree; only the pause changes anything.
 */
#include "game/replay/Battle.h"

#include "engine/core/Scene.h"
#include "game/battle/GameStatsController.h"
#include "game/controls/buttonCont.h"
#include "game/profile/PersistableSO.h"

#include <cstdio>
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"

namespace game {

namespace {

bool ended(const GameStatsController& s) {
  if (s.isGameOver) return true;
  const kl::GameObject* fail = s.failPanel.get();
  return fail && fail->activeInHierarchy();
}

}  // namespace

bool battleFinished(kl::Scene& scene) {
  const GameStatsController* s = scene.findFirst<GameStatsController>(true);
  return s && ended(*s);
}

void BattleEnd::watch(kl::Scene& scene) { stats_ = scene.findFirst<GameStatsController>(true); }

bool BattleEnd::reached() const {
  // The cast holds because only watch() fills stats_, and with this very type. Before watch() has
  // run the answer is false.
  const auto* s = static_cast<const GameStatsController*>(stats_.get());
  return s && ended(*s);
}

void pauseBattle(kl::Scene& scene) {
  if (buttonCont* b = scene.findFirst<buttonCont>(true); b && b->timeSpeed != 0) b->speedZero();
}

std::string battleSummary(kl::Scene& scene) {
  int turrets = 0;
  // Counts the spots that hold a turret, not the spots themselves.
  for (TurretBase* t : scene.findAll<TurretBase>(true))
    if (t->CurrentTurret) ++turrets;
  const GameStatsController* s = scene.findFirst<GameStatsController>(true);
  // Room to spare: two 11-character integers, a 13-character %g and the words come to under 60.
  char text[96];
  std::snprintf(text, sizeof text, "coins %d health %g turrets %d", s ? s->currentCoin : 0,
                s ? static_cast<double>(s->currentHealth) : 0.0, turrets);
  return text;
}

std::vector<std::string> persistedFiles(kl::Scene& scene) {
  std::vector<std::string> names;
  for (PersistableSO* p : scene.findAll<PersistableSO>(true))
    for (std::size_t i = 0; i < p->objectsToPersist.size(); ++i) names.push_back(p->fileName(i));
  return names;
}

}  // namespace game
