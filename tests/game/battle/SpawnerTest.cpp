/*
 * Sends troops through an EnemySpawner and checks the timing, the button state, the troop index
 * and the panel that announces the next troop. Spawning builds the templates, the spawn point, the
 * path and the interface objects around a list of troops given by the test. Each test runs a first
 * frame before it calls SpawnNextTroop, and later frames move the schedule on. Enemies are counted
 * by searching the scene for EnemyStats.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Rect.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/WayPointMap.h"
#include "game/enemies/EnemyStats.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

namespace {

using game::test::GameWorld;
using Unit = EnemySpawner::Unit;

struct Spawning {
  GameWorld w;
  // These own the templates, while prefabs and the spawner hold plain pointers to them.
  std::unique_ptr<kl::Template> enemy, row;
  Prefabs prefabs;
  EnemySpawner* spawner;
  kl::Button* next;
  kl::GameObject* list;

  explicit Spawning(std::vector<std::vector<Unit>> troops) {
    // The template has no EnemyAI, so spawned enemies stay at the spawn point and the counts
    // depend on the schedule alone.
    enemy = w.makeTemplate("enemy", [](kl::GameObject& e) { e.addComponent<EnemyStats>(); });
    row = w.makeTemplate("row", [&](kl::GameObject& r) {
      r.addComponent<kl::Rect>();
      r.addComponent<kl::Image>();
      r.addComponent<kl::Button>();
      // The order of the children matters: level is child 0, holder child 1 and count child 2, and
      // the panel test reads its texts from children 0 and 2.
      w.prototypes.createObject("level", &r).addComponent<kl::Label>();
      kl::GameObject& holder = w.prototypes.createObject("holder", &r);
      w.prototypes.createObject("icon", &holder).addComponent<kl::Image>();
      w.prototypes.createObject("count", &r).addComponent<kl::Label>();
    });
    prefabs.enemyPrefabs.push_back({0, {{EnemyType::walking, enemy.get()}, {EnemyType::riding, enemy.get()}}});
    kl::Scene& s = w.scene();
    next = &s.createObject("next").addComponent<kl::Button>();
    list = &s.createObject("list");
    kl::GameObject& o = s.createObject("spawner");
    // Inactive until the way-points, troops and references are in place, so nothing starts on a
    // half-built spawner.
    o.setActive(false);
    kl::GameObject& spawn = s.createObject("spawn", &o);
    spawn.transform().setLocalPosition(kl::Vec3(2, 1, 3));
    s.createObject("end", &o).transform().setLocalPosition(kl::Vec3(20, 1, 3));
    o.addComponent<WayPointMap>();
    spawner = &o.addComponent<EnemySpawner>();
    for (auto& t : troops) spawner->troops.push_back({t});
    spawner->prefabs = &prefabs;
    spawner->NextTroopButton = *next;
    spawner->enemyInfoBtn = row.get();
    spawner->enemyInfoList = list->addComponent<kl::Rect>();
    o.setActive(true);
  }
  int enemies() { return static_cast<int>(w.scene().findAll<EnemyStats>().size()); }
};

TEST(Spawner, AGroupSpawnsOnItsScheduleAndTheButtonComesBackAfterTheLastPause) {
  // Four walking enemies of level 2, with 2 s after each one, placed 0.5 above the spawn point: 1
  // + 0.5 gives the height of 1.5 checked at the end.
  Spawning s({{Unit{0, EnemyType::walking, 4, 2, 2.f, 0.5f}}});
  s.w.frames(1, 0.1f);
  EXPECT_TRUE(s.next->interactable);
  s.spawner->SpawnNextTroop();
  EXPECT_EQ(s.enemies(), 1);  // the first enemy at once
  EXPECT_FALSE(s.next->interactable);
  std::vector<int> counts;
  for (int second = 1; second <= 8; ++second) {
    s.w.frames(10, 0.1f);
    counts.push_back(s.enemies());
  }
  // Enemies at 0, 2, 4, 6 s; the pause after the last one ends at 8 s.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 3, 3, 4, 4, 4}));
  EXPECT_TRUE(s.next->interactable);
  EXPECT_FALSE(s.spawner->isSpawning);
  EnemyStats* e = s.w.scene().findFirst<EnemyStats>();
  EXPECT_EQ(e->level, 2);
  EXPECT_FLOAT_EQ(e->health, 100);
  EXPECT_EQ(e->transform().position(), kl::Vec3(2, 1.5f, 3));  // height above the spawn point
}

TEST(Spawner, ASendWhileSpawningChangesNothing) {
  Spawning s({{Unit{0, EnemyType::walking, 3, 0, 1.f, 0}}, {Unit{0, EnemyType::riding, 1, 0, 1.f, 0}}});
  s.w.frames(1);
  s.spawner->SpawnNextTroop();
  s.spawner->SpawnNextTroop();
  // The second call neither moves on to troop 1 nor adds an enemy: the index stays 0 and one
  // walker of three is out.
  EXPECT_EQ(s.spawner->currentTroopNumber, 0);
  EXPECT_EQ(s.enemies(), 1);
}

TEST(Spawner, TroopNumbersRunOnePastTheEndAndDisableTheButton) {
  // The middle troop has a group of zero enemies, and its 5 s pause must not hold up the next
  // send.
  Spawning s({{}, {Unit{0, EnemyType::walking, 0, 0, 5.f, 0}}, {}});  // empty troops end at once
  s.w.frames(1);
  for (int send = 0; send < 3; ++send) {
    s.spawner->SpawnNextTroop();
    EXPECT_EQ(s.spawner->currentTroopNumber, send);
    EXPECT_TRUE(s.next->interactable) << send;  // nothing to wait for
  }
  // With three troops the fourth send moves the index to 3, one past the last, and this is what
  // disables the button.
  s.spawner->SpawnNextTroop();
  EXPECT_EQ(s.spawner->currentTroopNumber, 3);
  EXPECT_FALSE(s.next->interactable);
  EXPECT_EQ(s.enemies(), 0);
}

TEST(Spawner, TheUpcomingTroopPanelListsTheNextTroopsGroups) {
  // Levels are stored from 0 but shown from 1, so level 0 reads "1 LVL" and level 3 reads "4 LVL".
  Spawning s({{Unit{0, EnemyType::walking, 1, 0, 1, 0}},
              {Unit{0, EnemyType::walking, 5, 0, 1, 0}, Unit{0, EnemyType::walking, 2, 3, 1, 0}}});
  s.w.frames(1);
  auto rows = [&] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.list->transform().childCount(); ++i) {
      kl::GameObject* r = s.list->child(i);
      // A row marked for removal can still be a child of the list, and counting it would mix the
      // previous troop's rows with the new ones.
      if (r->removing()) continue;
      out.push_back(r->child(0)->getComponent<kl::Label>()->text + " x" + r->child(2)->getComponent<kl::Label>()->text);
    }
    return out;
  };
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 LVL x1"}));  // troop 0 before anything is sent
  s.spawner->SpawnNextTroop();
  s.w.frames(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 LVL x5", "4 LVL x2"}));  // two rows, same kind
  // Troop 0 is one enemy with a 1 s pause; 2 s lets it finish, as a send during spawning would be
  // ignored.
  s.w.seconds(2);
  s.spawner->SpawnNextTroop();
  s.w.frames(1);
  // Troop 1 was the last, so there is no next troop to list.
  EXPECT_TRUE(rows().empty());
}

}  // namespace
