/*
 * Runs the clock between troops: it fills a bar, sends the next troop when the time is up and pays
 * money for sending one early. update drives the clock, and SpawnNextTroop is the common path for
 * a timed send and for a call by its registered name. timeSinceLastSpawn ties them together, as
 * the bar, the timed send and the bonus are all worked out from it. The class also shows two help
 * prompts until the preferences record that they were dismissed.
 */
#include "game/battle/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameStatsController.h"
#include "game/common/Services.h"

#include <cmath>
#include <string>

void GameManager::fields(kl::Fields& f) {
  f("timeBetweenSpawns", timeBetweenSpawns, kl::kNotNegative);
  f("foreGround", foreGround);
}

// Makes these two callable by name, so the strings have to stay the same even if the C++ methods
// are renamed.
void GameManager::methods(kl::Methods& m) {
  m("SpawnNextTroop", &GameManager::SpawnNextTroop);
  m("NoNeedHelp", &GameManager::NoNeedHelp);
}

namespace {

// The HUD canvas: the first canvas of the scene that scales with the screen.
kl::GameObject* hudCanvas(kl::Scene& scene) {
  for (kl::Canvas* c : scene.findAll<kl::Canvas>(true))
    if (c->renderMode() == kl::RenderMode::ScreenSpace && c->scaleMode == kl::ScaleMode::ScaleWithScreenSize)
      return &c->gameObject();
  return nullptr;
}

// The prompt's button is expected as its third child. A missing prompt, child or button is passed
// over silently.
void listenTo(kl::GameObject* prompt, std::function<void()> f) {
  kl::GameObject* b = prompt ? prompt->child(2) : nullptr;
  if (kl::Button* button = b ? b->getComponent<kl::Button>() : nullptr) button->addListener(std::move(f));
}

}  // namespace

void GameManager::started() {
  timeSinceLastSpawn = 0.f;
  Spawner = scene().findFirst<EnemySpawner>();
  GmSCnt = gameObject().getComponent<GameStatsController>();
  kl::GameObject* hud = hudCanvas(scene());
  // The prompts are found by position, not by name: child 1 of the HUD canvas, then its children 3
  // and 4. Reordering those objects would make this pick up the wrong ones.
  kl::GameObject* prompts = hud ? hud->child(1) : nullptr;
  helpPauseGame = prompts ? prompts->child(3) : nullptr;
  helpNextBtn = prompts ? prompts->child(4) : nullptr;
  if (!prompts) kl::diagnostic("GameManager: the HUD canvas has no prompts at child 1");
  listenTo(helpNextBtn.get(), [self = kl::Ref<GameManager>(this)] {
    if (GameManager* g = self.get()) g->NoNeedHelp(1);
  });
  listenTo(helpPauseGame.get(), [self = kl::Ref<GameManager>(this)] {
    if (GameManager* g = self.get()) g->NoNeedHelp(0);
  });
  if (kl::Preferences* p = game::preferences(*this)) {
    // A key that was never written reads as 0, so both prompts appear on a first launch.
    if (p->getInt("pauseHelp", 0) == 0)
      if (kl::GameObject* o = helpPauseGame.get()) o->setActive(true);
    if (p->getInt("nextTroopHelp", 0) == 0)
      if (kl::GameObject* o = helpNextBtn.get()) o->setActive(true);
  }
}

void GameManager::update() {
  // The timer grows at the end of update, so this compares the time up to the previous frame. It
  // must be strictly greater than the interval: at exactly 20 of 20 the troop waits one more
  // frame.
  if (CheckForNextTroop() && timeSinceLastSpawn > timeBetweenSpawns) {
    SpawnNextTroop();
    if (EnemySpawner* s = Spawner.get()) {
      kl::log(std::to_string(s->currentTroopNumber));
      kl::log(kl::boolText(s->CheckForNextTroop(s->currentTroopNumber)));
    }
  }
  // Asked again because the send above may have used up the last troop, and then the bar stays
  // empty.
  if (CheckForNextTroop()) UpdateTimeToNextTroop();
  timeSinceLastSpawn += time().deltaTime;
}

// Asks about the troop after the current one. Through the spawner this also disables the
// next-troop button once none is left.
bool GameManager::CheckForNextTroop() {
  EnemySpawner* s = Spawner.get();
  return s && s->CheckForNextTroop(s->currentTroopNumber + 1);
}

void GameManager::UpdateTimeToNextTroop() {
  if (!CheckForNextTroop()) return;
  if (kl::Rect* bar = foreGround.get()) {
    kl::Transform& t = bar->transform();
    // 5 seconds of a 20 second interval give 0.25. An interval of 0 counts as full, which avoids
    // dividing by zero.
    const float share = timeBetweenSpawns > 0 ? timeSinceLastSpawn / timeBetweenSpawns : 1.f;
    t.setLocalScale(kl::Vec3(share, t.localScale().y, 0.f));
  }
}

kl::Vec3 GameManager::popUpPosition() const {
  // The grandparent of the bar's fill holds, at child 1, the mark where the pop-up belongs; its
  // place on the screen is cast into the world.
  kl::Rect* bar = foreGround.get();
  // Each step up or down the tree may give null, and the single test below catches a break
  // anywhere in the chain.
  kl::GameObject* grand = bar && bar->gameObject().parent() ? bar->gameObject().parent()->parent() : nullptr;
  kl::GameObject* mark = grand ? grand->child(1) : nullptr;
  kl::Rect* markRect = mark ? mark->getComponent<kl::Rect>() : nullptr;
  kl::Camera* cam = kl::Camera::main(scene());
  kl::PhysicsWorld* world = game::physics(*this);
  if (!markRect || !cam || !world) return kl::Vec3(0.f);
  const kl::Vec2 screen = markRect->screenBox().center();
  // The ray reaches 100 units. If it hits nothing, the pop-up falls back to the world origin, as
  // it does when the mark, camera or physics is missing.
  if (auto hit = world->raycast(cam->screenPointToRay(screen), 100.f)) {
    kl::Vec3 p = hit->point;
    p.x -= 0.25f;
    return p;
  }
  return kl::Vec3(0.f);
}

void GameManager::SpawnNextTroop() {
  if (EnemySpawner* s = Spawner.get()) s->SpawnNextTroop();
  if (kl::Rect* bar = foreGround.get()) {
    kl::Transform& t = bar->transform();
    t.setLocalScale(kl::Vec3(0.f, t.localScale().y, 0.f));
  }
  // Kept before the reset, because the bonus below is worked out from the time that had passed.
  const float elapsed = timeSinceLastSpawn;
  timeSinceLastSpawn = 0.f;
  const kl::Vec3 pos = popUpPosition();
  // Each float is truncated toward zero before the subtraction.
  const int bonus = static_cast<int>(std::trunc(timeBetweenSpawns)) - static_cast<int>(std::trunc(elapsed));
  // With an interval of 20.7 and 5.9 elapsed the bonus is 20 - 5 = 15, while truncating the
  // difference of 14.8 would give 14.
  if (GameStatsController* g = GmSCnt.get()) g->AddMoney(bonus, pos);
}

// Only records the choice, which started reads the next time; it does not hide the prompt itself.
// Any id other than 0 or 1 changes nothing.
void GameManager::NoNeedHelp(int id) {
  kl::Preferences* p = game::preferences(*this);
  if (!p) return;
  if (id == 1)
    p->setInt("nextTroopHelp", 1);
  else if (id == 0)
    p->setInt("pauseHelp", 1);
}
