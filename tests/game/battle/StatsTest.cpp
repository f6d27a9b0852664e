/*
 * Checks the coins, health, stars and end of a level, together with the bonus for calling a troop
 * early and the stored help prompts. Level puts GameStatsController and GameManager on one object,
 * with win and fail panels and a template for the money pop-up. Tests set fields such as
 * currentCoin or timeSinceLastSpawn directly, call one method and read back the fields, the
 * panels, the log or the latest pop-up. There is no spawner or enemy in the scene, so the win
 * check has no troops to wait for.
 */
#include "engine/core/Log.h"
#include "engine/ui/Rect.h"
#include "engine/ui/WorldLabel.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameStatsController.h"
#include "game/profile/SaveLoad.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

namespace {

using game::test::GameWorld;

// The level controller object with its money pop-up template and panels.
struct Level {
  GameWorld w;
  std::unique_ptr<kl::Template> popUp;
  kl::GameObject* ctrl;
  GameStatsController* stats;
  GameManager* gm;
  kl::GameObject* win;
  kl::GameObject* fail;

  Level() {
    popUp = w.makeTemplate("popup", [&](kl::GameObject& root) {
      // The label sits two levels below the root, which is why the tests go through root() for the
      // position and lifetime of a pop-up.
      kl::GameObject& holder = w.prototypes.createObject("holder", &root);
      w.prototypes.createObject("icon", &holder);
      holder.scene().createObject("label", &holder).addComponent<kl::WorldLabel>();
    });
    kl::Scene& s = w.scene();
    win = &s.createObject("win");
    win->setActive(false);
    fail = &s.createObject("fail");
    fail->setActive(false);
    ctrl = &s.createObject("ctrl");
    // Inactive until the template and both panels are assigned, so the components start with their
    // references set.
    ctrl->setActive(false);
    stats = &ctrl->addComponent<GameStatsController>();
    stats->gainMoneyCanvas = popUp.get();
    stats->WinPanel = *win;
    stats->failPanel = *fail;
    gm = &ctrl->addComponent<GameManager>();
    ctrl->setActive(true);
  }
  // The text and colour of the latest money pop-up.
  const kl::WorldLabel* lastPopUp() {
    // Takes the last label that findAll returns, so it relies on that order when several pop-ups
    // exist; with none it returns null.
    const kl::WorldLabel* found = nullptr;
    for (kl::WorldLabel* l : w.scene().findAll<kl::WorldLabel>()) found = l;
    return found;
  }
};

TEST(GameStats, PurchasesAndMoneyPopUps) {
  // A purchase needs coins of at least its price: 100 buys at 100, 99 does not. AddMoney has no
  // such floor, so -30 from 10 coins leaves -20. The text carries the sign of the change, and a
  // change of 0 counts as a gain: "+0", not red.
  struct Case {
    int coins;
    bool buy;  // BuySomething, else AddMoney
    int amount;
    bool done;
    int coinsAfter;
    const char* popUp;  // nullptr: none
    bool red;
  } cases[] = {
      {100, true, 100, true, 0, "-100", true},                                               // exactly all coins
      {99, true, 100, false, 99, nullptr, false},                                            // one short: nothing shown
      {50, true, 0, true, 50, "+0", false},       {10, false, -30, true, -20, "-30", true},  // below 0 through AddMoney
      {10, false, 40, true, 50, "+40", false},
  };
  for (const Case& c : cases) {
    // A new level for each case, so that a pop-up from an earlier case cannot be taken for this
    // one's.
    Level l;
    l.w.frames(1);
    l.stats->currentCoin = c.coins;
    // AddMoney reports no result here, so its cases expect this initial true.
    bool done = true;
    if (c.buy)
      done = l.stats->BuySomething(c.amount, kl::Vec3(1, 2, 3));
    else
      l.stats->AddMoney(c.amount, kl::Vec3(1, 2, 3));
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(l.stats->currentCoin, c.coinsAfter);
    const kl::WorldLabel* label = l.lastPopUp();
    if (!c.popUp) {
      EXPECT_EQ(label, nullptr);
      continue;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, c.popUp);
    EXPECT_EQ(label->faceColor == kl::Color::bytes(255, 0, 0, 255), c.red);
    EXPECT_EQ(label->transform().root().position(), kl::Vec3(1, 2, 3));
    // The reference turns empty once the object is removed, whereas label must not be used after
    // that.
    kl::Ref<kl::GameObject> copy = label->transform().root().gameObject();
    l.w.seconds(2.1f);
    EXPECT_FALSE(copy);  // gone 2 s later
  }
}

TEST(GameStats, StarBandsIncludeTheirLowerEdge) {
  struct Case {
    float share;
    int stars;
  } cases[] = {{1.f, 3}, {0.85f, 3}, {0.849f, 2}, {0.55f, 2}, {0.549f, 1}, {0.01f, 1}, {0.009f, 0}, {0.f, 0}};
  Level l;
  for (const Case& c : cases) {
    // With a start health of 100, a share of 0.85 is 85 health and gives three stars, and 0.849 is
    // 84.9 and gives two.
    l.stats->currentHealth = c.share * l.stats->startHealth;
    EXPECT_EQ(l.stats->CalculateStar(), c.stars) << c.share;
  }
}

TEST(GameStats, LosingRepeatsAtZeroHealth) {
  Level l;
  l.w.frames(1);
  kl::LogCapture log;
  l.stats->TakeDamage(30);
  EXPECT_FALSE(l.fail->activeSelf());
  l.stats->TakeDamage(500);
  EXPECT_EQ(l.stats->currentHealth, 0);
  EXPECT_TRUE(l.fail->activeSelf());
  EXPECT_EQ(l.w.engine.time().timeScale, 0);
  // Hidden by hand, so that seeing it active again proves the next hit went through the loss once
  // more.
  l.fail->setActive(false);
  l.stats->TakeDamage(1);
  EXPECT_TRUE(l.fail->activeSelf());
  // The first hit leaves 100 - 30 = 70. The second would go below zero and is held at 0, and "game
  // over" is logged before the health.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"70", "game over", "0", "game over", "0"}));
  // Losing leaves this flag false; in the test below a win sets it.
  EXPECT_FALSE(l.stats->isGameOver);
}

TEST(GameStats, WinCheckWithTooLittleHealthRecordsNoStars) {
  Level l;
  l.w.frames(1);
  // 0.5 of 100 is a share of 0.005, below the 0.01 needed for one star, so the check ends without
  // a win and can succeed later.
  l.stats->currentHealth = 0.5f;
  kl::LogCapture log;
  l.stats->CheckGameOver();  // no spawner: no troop is left, and no enemy walks
  EXPECT_FALSE(l.win->activeSelf());
  EXPECT_FALSE(l.stats->isGameOver);
  EXPECT_FALSE(log.contains("you win"));
  l.stats->currentHealth = 100;
  l.stats->CheckGameOver();
  EXPECT_TRUE(l.win->activeSelf());
  EXPECT_TRUE(l.stats->isGameOver);
  EXPECT_TRUE(log.contains("you win"));
}

TEST(GameManager, EarlyCallBonus) {
  // The bonus is 30 less the whole seconds elapsed: 12.7 s gives 30 - 12 = 18. It is not held at
  // 0, so a call after 31.3 s costs one coin.
  struct Case {
    float elapsed;
    int bonus;
    const char* popUp;
  } cases[] = {{0.4f, 30, "+30"}, {12.7f, 18, "+18"}, {29.9f, 1, "+1"}, {30.02f, 0, "+0"}, {31.3f, -1, "-1"}};
  for (const Case& c : cases) {
    Level l;
    l.w.frames(1);
    l.gm->timeSinceLastSpawn = c.elapsed;
    // Compared as a difference, so the coins a level starts with do not matter.
    const int before = l.stats->currentCoin;
    l.gm->SpawnNextTroop();
    EXPECT_EQ(l.stats->currentCoin - before, c.bonus) << c.elapsed;
    ASSERT_NE(l.lastPopUp(), nullptr);
    EXPECT_EQ(l.lastPopUp()->text, c.popUp);
    EXPECT_EQ(l.gm->timeSinceLastSpawn, 0);
    // No camera and nothing to hit: the pop-up stands at the origin.
    EXPECT_EQ(l.lastPopUp()->transform().root().position(), kl::Vec3(0));
  }
}

TEST(GameManager, HelpPromptsUntilAcknowledged) {
  Level l;
  // A number other than 0 and 1 writes nothing at all: no key, and the stored file is unchanged.
  auto stored = [&] {
    std::string text, error;
    // A file that cannot be read becomes "(none)", so the comparison also holds when nothing has
    // been stored yet.
    return l.w.data->read(l.w.prefs->fileName(), text, error) ? text : "(none)";
  };
  const std::string before = stored();
  for (int other : {7, 2, -1}) l.gm->NoNeedHelp(other);
  EXPECT_EQ(stored(), before);
  EXPECT_FALSE(l.w.prefs->hasKey("pauseHelp"));
  EXPECT_FALSE(l.w.prefs->hasKey("nextTroopHelp"));
  // 1 acknowledges the next-troop prompt and 0 the pause prompt; both store the value 1 under
  // their own key and leave the other alone.
  l.gm->NoNeedHelp(1);
  EXPECT_EQ(l.w.prefs->getInt("nextTroopHelp", 0), 1);
  EXPECT_FALSE(l.w.prefs->hasKey("pauseHelp"));
  l.gm->NoNeedHelp(0);
  EXPECT_EQ(l.w.prefs->getInt("pauseHelp", 0), 1);
}

}  // namespace
