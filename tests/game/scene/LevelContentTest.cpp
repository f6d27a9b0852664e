// The shipped content the battle relies on: the enemy templates of every world and kind, the
// data assets, the heal effect, the money pop-up. Loaded from content/ through the real loader.

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/WorldLabel.h"
#include "game/battle/Prefabs.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyBuffEffectLib.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/HealthBar.h"
#include "game/profile/SFXTable.h"
#include "game/profile/Worlds.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// These tests read enemy templates and assets from a running game. Some inspect values on the
// templates themselves. Others spawn copies, set their health by hand and step frames to watch
// healing. The template checks loop over two worlds and the five kinds listed here, so one
// assertion line serves ten templates and prints a text naming the one that failed. The healing
// tests switch off EnemyAI on their copies, so the spacing chosen at spawn decides who is reached.
constexpr EnemyType kKinds[] = {EnemyType::walking, EnemyType::shieldedWalking, EnemyType::riding,
                                EnemyType::shieldedRiding, EnemyType::monster};

// GoogleTest builds a new fixture for each test, so changed mixer levels or spawned enemies do not
// carry over to the next one.
class LevelContent : public ::testing::Test {
 protected:
  kl::test::TempDir dir;
  // Declared after dir because its initializer uses dir's path. Members are destroyed in reverse
  // order, so the game is gone before the directory object is.
  kl::test::HeadlessGame game{dir.str()};
  // A fatal failure here makes GoogleTest skip the test body, so the tests can use the scene and
  // content without checking that loading worked.
  void SetUp() override { ASSERT_TRUE(game.start(1)) << game.problems; }
  Prefabs& prefabs() { return game.asset<Prefabs>("assets/prefabs.json"); }
  // Returns the template's own root, not a spawned copy, so tests that change an enemy instantiate
  // one first. It throws because ASSERT macros need a function returning void. GoogleTest reports
  // the exception as a failure of the running test.
  kl::GameObject& enemyTemplate(int world, EnemyType kind) {
    kl::Template* t = prefabs().GetPrefab(world, kind);
    if (!t || !t->root()) throw std::runtime_error("no enemy template");
    return *t->root();
  }
};

// A sound template: an object whose audio source plays when it is made, through a mixer group.
void expectSoundTemplate(const kl::Template* t, const std::string& group, const std::string& what) {
  // A fatal assertion returns from this helper only. The calling loop goes on to its next sound.
  ASSERT_TRUE(t && t->root()) << what;
  auto* source = t->root()->getComponent<kl::AudioSource>();
  ASSERT_NE(source, nullptr) << what;
  EXPECT_TRUE(source->clip) << what;
  EXPECT_TRUE(source->mixer) << what;
  EXPECT_TRUE(source->playOnAwake) << what;
  EXPECT_EQ(source->group, group) << what;
}

TEST_F(LevelContent, EveryEnemyTemplateCarriesWhatTheBattleUses) {
  // The layer is looked up by name, so renumbering the project's layers does not break the test.
  const int enemyLayer = game.content.project().layer("enemy");
  for (int world = 0; world < 2; ++world)
    for (EnemyType kind : kKinds) {
      const std::string what =
          "world " + std::to_string(world) + " " + std::string(kEnemyTypeNames[static_cast<int>(kind)]);
      kl::GameObject& e = enemyTemplate(world, kind);
      auto* stats = e.getComponent<EnemyStats>();
      ASSERT_NE(stats, nullptr) << what;
      EXPECT_EQ(stats->enemyType, kind) << what;
      EXPECT_NE(e.getComponent<EnemyAI>(), nullptr) << what;
      EXPECT_EQ(e.tag(), "enemy") << what;
      EXPECT_EQ(e.layer(), enemyLayer) << what;
      // Either collider shape will do. The pointer has the base type so that the sphere can stand
      // in when there is no capsule.
      kl::Collider* body = e.getComponent<kl::CapsuleCollider>();
      if (!body) body = e.getComponent<kl::SphereCollider>();
      ASSERT_NE(body, nullptr) << what;
      EXPECT_FALSE(body->isTrigger) << what;

      // The animator drives "Offset" (walk) and "deadNo" (death).
      auto* animator = e.getComponent<kl::Animator>();
      ASSERT_TRUE(animator && animator->controller) << what;
      std::map<std::string, kl::AnimatorController::ParameterType> params;
      for (const auto& p : animator->controller->parameters) params[p.name] = p.type;
      // The count is taken before the lookup by name because operator[] adds a missing key, after
      // which the parameter would seem to exist.
      EXPECT_EQ(params.count("Offset"), 1u) << what;
      EXPECT_EQ(params["Offset"], kl::AnimatorController::ParameterType::Float) << what;
      EXPECT_EQ(params.count("deadNo"), 1u) << what;
      EXPECT_EQ(params["deadNo"], kl::AnimatorController::ParameterType::Int) << what;
      EXPECT_TRUE(animator->controller->problems().empty()) << what;

      // A world-space health bar: green fill over dark grey.
      auto* bar = e.getComponentInChildren<HealthBar>(true);
      ASSERT_TRUE(bar && bar->foreGround) << what;
      auto* canvas = bar->gameObject().getComponent<kl::Canvas>();
      ASSERT_NE(canvas, nullptr) << what;
      EXPECT_EQ(canvas->renderMode(), kl::RenderMode::WorldSpace) << what;
      auto* fill = bar->foreGround->gameObject().getComponent<kl::Image>();
      // The background is expected to be the direct parent of the fill, so another object put
      // between them in the template fails this check.
      auto* back = bar->foreGround->gameObject().parent()->getComponent<kl::Image>();
      ASSERT_TRUE(fill && back) << what;
      // Green must lead red by more than 0.3: a fill with green 0.8 and red 0.2 passes, one with
      // 0.6 and 0.4 does not.
      EXPECT_GT(fill->color.g, fill->color.r + 0.3f) << what;
      EXPECT_LT(back->color.r, 0.3f) << what;
      EXPECT_NEAR(back->color.r, back->color.g, 0.02f) << what;

      // An empty list would let the loops below pass without checking anything.
      ASSERT_FALSE(stats->hitSfxs.empty()) << what;
      ASSERT_FALSE(stats->deathSfxs.empty()) << what;
      for (const auto& s : stats->hitSfxs) expectSoundTemplate(s.get(), "effects", what + " hit");
      for (const auto& s : stats->deathSfxs) expectSoundTemplate(s.get(), "effects", what + " death");
    }
}

TEST_F(LevelContent, KindsDifferAsDesignedAndTheSecondWorldIsTougher) {
  auto stats = [&](int w, EnemyType k) { return enemyTemplate(w, k).getComponent<EnemyStats>(); };
  auto speed = [&](int w, EnemyType k) { return enemyTemplate(w, k).getComponent<EnemyAI>()->speed; };
  for (int w = 0; w < 2; ++w) {
    EXPECT_GT(speed(w, EnemyType::riding), speed(w, EnemyType::walking));
    EXPECT_GT(speed(w, EnemyType::shieldedRiding), speed(w, EnemyType::shieldedWalking));
    EXPECT_GT(stats(w, EnemyType::shieldedWalking)->BaseHealth, stats(w, EnemyType::walking)->BaseHealth);
    EXPECT_GT(stats(w, EnemyType::shieldedRiding)->BaseHealth, stats(w, EnemyType::riding)->BaseHealth);
    for (EnemyType k : kKinds) {
      // The monster is not compared with itself, since no positive health is more than three times
      // itself.
      if (k == EnemyType::monster) continue;
      // The comparison is strict: against a kind with base health 10, a monster with 30 fails and
      // one with 31 passes.
      EXPECT_GT(stats(w, EnemyType::monster)->BaseHealth, 3 * stats(w, k)->BaseHealth);
      EXPECT_GT(stats(w, EnemyType::monster)->BaseDamage, stats(w, k)->BaseDamage);
      EXPECT_GT(stats(w, EnemyType::monster)->basePrize, stats(w, k)->basePrize);
    }
    // The monster is drawn twice the size: its body and collider.
    kl::GameObject& monster = enemyTemplate(w, EnemyType::monster);
    EXPECT_EQ(monster.find("Body")->transform().localScale(), kl::Vec3(2.f));
    // The collider sits on the root, which the scale of the child Body does not affect, so its
    // radius has to be doubled separately.
    EXPECT_NEAR(monster.getComponent<kl::CapsuleCollider>()->radius,
                2 * enemyTemplate(w, EnemyType::walking).getComponent<kl::CapsuleCollider>()->radius, 0.001f);
  }
  for (EnemyType k : kKinds) {
    EXPECT_GT(stats(1, k)->BaseHealth, stats(0, k)->BaseHealth);
    EXPECT_GT(stats(1, k)->BaseDamage, stats(0, k)->BaseDamage);
    // Equal speeds are allowed between the worlds, while health and damage must strictly rise.
    EXPECT_GE(speed(1, k), speed(0, k));
  }
  // Every kind of one world plays its own death sound.
  std::set<const kl::Template*> deaths;
  // Templates are told apart by address. If two kinds shared one death template, the set would
  // hold four entries instead of five.
  for (EnemyType k : kKinds) deaths.insert(stats(0, k)->deathSfxs[0].get());
  EXPECT_EQ(deaths.size(), 5u);
}

TEST_F(LevelContent, DataAssetsHoldTheCampaignTheMixerAndTheStarSounds) {
  auto& worlds = game.asset<Worlds>("assets/worlds.json");
  ASSERT_EQ(worlds.GetWorldCount(), 2);
  for (int w = 0; w < 2; ++w) {
    EXPECT_EQ(worlds.GetWorldLenght(w), 5);
    for (int l = 0; l < 5; ++l) EXPECT_EQ(worlds.GetLevelStar(w, l), 0);
  }
  EXPECT_EQ(worlds.GetLastLevel(), kl::Vec2(0, 0));

  auto& mixer = game.asset<kl::AudioMixer>("assets/mainMixer.json");
  EXPECT_TRUE(mixer.problems().empty());
  auto parentOf = [&](const char* g) { return mixer.groups[static_cast<std::size_t>(mixer.findGroup(g))].parent; };
  EXPECT_EQ(parentOf("weapons"), "effects");
  EXPECT_EQ(parentOf("effects"), "master");
  EXPECT_EQ(parentOf("music"), "master");
  EXPECT_EQ(mixer.groups[0].name, "master");
  // The exposed parameters drive the groups the profile means (checked through their effect).
  struct Case {
    const char* parameter;
    const char* group;
  } cases[] = {{"SfxParam", "effects"}, {"MscParam", "music"}, {"weaponSfx", "weapons"}};
  for (const Case& c : cases) {
    float dB = 1;
    ASSERT_TRUE(mixer.getFloat(c.parameter, dB)) << c.parameter;
    const float before = mixer.chainDb(mixer.findGroup(c.group));
    ASSERT_TRUE(mixer.setFloat(c.parameter, dB - 6));
    // Lowering the parameter by 6 must lower the group's whole chain by 6: a chain at -10 dB has
    // to read -16.
    EXPECT_NEAR(mixer.chainDb(mixer.findGroup(c.group)), before - 6, 1e-4) << c.parameter;
    // Puts the authored level back. Without this, MscParam would still be 6 dB lower when its
    // value is checked after the loop.
    mixer.setFloat(c.parameter, dB);
  }
  float music = 0;
  mixer.getFloat("MscParam", music);
  EXPECT_EQ(music, -10.f);

  auto& sfx = game.asset<SFXTable>("assets/sfxTable.json");
  for (int i = 0; i < 4; ++i) {
    expectSoundTemplate(sfx.GetSFXPrefab(i), "effects", "star " + std::to_string(i));
    EXPECT_EQ(sfx.GetSFXPrefab(i)->root()->getComponent<kl::AudioSource>()->clip->path(),
              "sounds/star_" + std::to_string(i) + ".wav");
  }
  // One past the last star sound gives null rather than a template.
  EXPECT_EQ(sfx.GetSFXPrefab(4), nullptr);
}

TEST_F(LevelContent, TheHealEffectHealsEveryEnemyAroundAPointWithAMagentaEffect) {
  kl::Scene& scene = game.scene();
  kl::Template& walker = *prefabs().GetPrefab(0, EnemyType::walking);
  // The heal is centred on near1. The others stand 2 and 7 units away, so its reach must take in
  // the first and leave out the second.
  kl::GameObject& near1 = scene.instantiate(walker, kl::Vec3(30, 0, 30), kl::Quat(1, 0, 0, 0));
  kl::GameObject& near2 = scene.instantiate(walker, kl::Vec3(32, 0, 30), kl::Quat(1, 0, 0, 0));
  kl::GameObject& far = scene.instantiate(walker, kl::Vec3(37, 0, 30), kl::Quat(1, 0, 0, 0));
  for (kl::GameObject* e : {&near1, &near2, &far}) e->getComponent<EnemyAI>()->setEnabled(false);
  // One frame passes before health is written, so whatever the new objects do in their first frame
  // cannot replace the 1.
  game.frame(0.05f);
  for (kl::GameObject* e : {&near1, &near2, &far}) e->getComponent<EnemyStats>()->health = 1;

  // No frame runs between this call and the checks, so both the healing and the effect objects
  // must be there when it returns.
  game.asset<EnemyBuffEffectLib>("assets/enemyBuffEffectLib.json").BuffEffectHeal(near1.transform());
  for (kl::GameObject* e : {&near1, &near2}) {
    auto* stats = e->getComponent<EnemyStats>();
    EXPECT_EQ(stats->health, stats->GetMaxHealth());
    auto* fx = e->getComponentInChildren<kl::ParticleSystem>();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->startColor, (kl::Color{1, 0, 1, 1}));
    EXPECT_EQ(fx->transform().localScale(), kl::Vec3(0.5f));
  }
  EXPECT_EQ(far.getComponent<EnemyStats>()->health, 1.f);
  EXPECT_EQ(far.getComponentInChildren<kl::ParticleSystem>(), nullptr);
  // The effect is short and removes itself.
  game.runUntil([&] { return near1.getComponentInChildren<kl::ParticleSystem>() == nullptr; }, 0.05f, 5.f);
  // The result of runUntil is not used, so this line is what fails if the effect outlives the 5
  // seconds.
  EXPECT_EQ(near1.getComponentInChildren<kl::ParticleSystem>(), nullptr);
}

// The desert healer's animation calls the heal effect on itself every six seconds (an authored
// event with an object argument): it and its neighbours within reach come back to full health.
TEST_F(LevelContent, TheDesertHealerHealsItselfAndItsNeighboursFromItsAnimation) {
  // Made before the enemies are spawned, so it also covers messages logged while the animation
  // event runs. The last check expects none.
  kl::DiagnosticCapture diagnostics;
  kl::Scene& scene = game.scene();
  kl::Template& healerT = *prefabs().GetPrefab(1, EnemyType::shieldedWalking);
  kl::Template& walker = *prefabs().GetPrefab(1, EnemyType::walking);
  kl::GameObject& healer = scene.instantiate(healerT, kl::Vec3(30, 0, 30), kl::Quat(1, 0, 0, 0));
  // The neighbours stand 2.5 and 4 units from the healer, so its reach must lie between those
  // distances.
  kl::GameObject& near = scene.instantiate(walker, kl::Vec3(32.5f, 0, 30), kl::Quat(1, 0, 0, 0));
  kl::GameObject& far = scene.instantiate(walker, kl::Vec3(34, 0, 30), kl::Quat(1, 0, 0, 0));
  auto stats = [](kl::GameObject& e) { return e.getComponent<EnemyStats>(); };
  for (kl::GameObject* e : {&healer, &near, &far}) e->getComponent<EnemyAI>()->setEnabled(false);
  game.frame(0.05f);
  auto wound = [&] {
    for (kl::GameObject* e : {&healer, &near, &far}) stats(*e)->health = 1;
  };
  wound();
  // The condition is never true, so this simply runs 4.5 seconds. With the frame above, about 4.55
  // seconds have passed since the spawn, and the next call goes on to about 5.55. The first pulse
  // must fall between the two.
  game.runUntil([] { return false; }, 0.05f, 4.5f);
  EXPECT_EQ(stats(near)->health, 1.f) << "healed before the pulse";
  game.runUntil([] { return false; }, 0.05f, 1.f);
  for (kl::GameObject* e : {&healer, &near}) {
    EXPECT_EQ(stats(*e)->health, stats(*e)->GetMaxHealth()) << e->name();
    auto* fx = e->getComponentInChildren<kl::ParticleSystem>();
    // The effect must still be alive at the end of that one-second window, wherever in it the
    // pulse fell.
    ASSERT_NE(fx, nullptr) << e->name();
    EXPECT_EQ(fx->startColor, (kl::Color{1, 0, 1, 1}));
  }
  EXPECT_EQ(stats(far)->health, 1.f);
  // It pulses again, six seconds later.
  wound();
  // Health was set back to 1 first, so only a new pulse can fill it. Six seconds span one whole
  // period: a first pulse at 5 seconds is followed by one at 11, before this run ends at about
  // 11.55.
  game.runUntil([] { return false; }, 0.05f, 6.f);
  EXPECT_EQ(stats(near)->health, stats(near)->GetMaxHealth());
  EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{});
}

}  // namespace
