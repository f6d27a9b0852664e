/*
 * Steps particle systems through whole engine frames of fixed length and reads back the particles
 * they hold. The tests set up a system on an inactive object, activate it so that it starts
 * playing, and then advance time. A burst or the emission rate adds particles during a frame,
 * while emit() adds them between frames, and this decides how old they are at the next check.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  // Returns with the object still inactive, so a test can go on setting fields before
  // setActive(true) starts the system. The rate of 0 leaves emission to what each test asks for.
  ParticleSystem& effect(const char* name = "fx") {
    GameObject& o = engine.scene().createObject(name);
    o.setActive(false);  // authored fields first, as content does
    ParticleSystem& p = o.addComponent<ParticleSystem>();
    p.emissionRate = 0.f;
    p.looping = false;
    p.duration = 1.f;
    p.startLifetime = 1.f;
    return p;
  }
  void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  Engine engine;
};

TEST_F(ParticleSystemTest, BurstTakesTheStartValuesSetAfterCreation) {
  ParticleSystem& p = effect();
  p.burstCount = 12;
  p.startSpeed = 2.f;
  p.startSize = 0.3f;
  p.coneAngle = 0.f;
  p.gameObject().setActive(true);  // plays on awake
  EXPECT_TRUE(p.isPlaying());
  EXPECT_TRUE(p.particles().empty()) << "nothing is emitted before the first update";
  p.startColor = Color{1, 0, 1, 1};  // what the heal effect does right after copying
  frames(1, 0.1f);
  ASSERT_EQ(p.particles().size(), 12u);
  for (const auto& q : p.particles()) {
    EXPECT_EQ(q.color, (Color{1, 0, 1, 1}));
    EXPECT_EQ(q.size, 0.3f);
    EXPECT_NEAR(q.velocity.z, 2.f, 1e-5f) << "a zero cone flies straight along +Z";
  }
  frames(1, 0.1f);
  // Particles are born at age 0 in the first frame and not moved by it. Only the second frame
  // counts, so the distance is 2 * 0.1 = 0.2 and the age 0.1.
  EXPECT_NEAR(p.particles()[0].position.z, 0.2f, 1e-5f);
  EXPECT_NEAR(p.particles()[0].age, 0.1f, 1e-6f);
}

TEST_F(ParticleSystemTest, OneShotEmitsForItsDurationThenPlaysOut) {
  ParticleSystem& p = effect();
  p.emissionRate = 10.f;
  p.startLifetime = 0.45f;
  p.removeWhenDone = true;
  // Once the object is removed, p refers to nothing, so the last check asks this reference
  // instead.
  Ref<GameObject> object(p.gameObject());
  p.gameObject().setActive(true);
  frames(5, 0.1f);
  // One particle is born per frame. After five frames the ages run from 0 to 0.4 s, all below
  // 0.45.
  EXPECT_EQ(p.particles().size(), 5u) << "10 per second, each living 0.45 s";
  frames(5, 0.1f);
  EXPECT_FALSE(p.isEmitting()) << "the 1 s cycle is over";
  EXPECT_TRUE(p.isPlaying()) << "still playing while particles live";
  EXPECT_EQ(p.particles().size(), 5u);
  // The last particle is born at 1.0 s and is past its 0.45 s by 1.5 s, which leaves the system
  // with nothing to play.
  frames(5, 0.1f);
  EXPECT_TRUE(object.empty()) << "removed once played out";
}

TEST_F(ParticleSystemTest, LoopingBurstsEveryCycleUpToTheCap) {
  ParticleSystem& p = effect();
  p.looping = true;
  p.duration = 0.5f;
  p.burstCount = 3;
  p.startLifetime = 10.f;
  p.maxParticles = 8;
  p.gameObject().setActive(true);
  frames(1, 0.25f);
  EXPECT_EQ(p.particles().size(), 3u);
  // This reaches 0.75 s, past the start of the second 0.5 s cycle, so a second burst of 3 is due.
  // At 1.25 s a third has come, and 9 is cut to 8.
  frames(2, 0.25f);
  EXPECT_EQ(p.particles().size(), 6u);
  frames(2, 0.25f);
  EXPECT_EQ(p.particles().size(), 8u) << "capped at maxParticles";
  EXPECT_TRUE(p.isPlaying());

  p.stop();
  EXPECT_FALSE(p.isPlaying());
  frames(4, 0.25f);
  EXPECT_EQ(p.particles().size(), 8u) << "stopping ends emission, not the particles";
  p.clear();
  EXPECT_TRUE(p.particles().empty());
  // Playing after a stop begins a new cycle, so the burst comes at once.
  p.play();
  frames(1, 0.25f);
  EXPECT_EQ(p.particles().size(), 3u);
}

TEST_F(ParticleSystemTest, SimulationSpaceAndClock) {
  ParticleSystem& world = effect("world");
  world.worldSpace = true;
  ParticleSystem& local = effect("local");
  ParticleSystem& ui = effect("ui");
  ui.unscaledTime = true;
  for (ParticleSystem* p : {&world, &local, &ui}) {
    p->burstCount = 1;
    p->startSpeed = 0.f;
    p->gravityModifier = 1.f;
    p->startLifetime = 10.f;
    p->transform().setPosition({10, 0, 0});
    p->gameObject().setActive(true);
  }
  // The particles are born in this frame with age 0, so gravity has not moved them yet. A
  // world-space particle stores the emitter's position, a local one its offset from the emitter.
  frames(1, 0.1f);
  EXPECT_EQ(world.particles()[0].position, Vec3(10, 0, 0));
  EXPECT_EQ(local.particles()[0].position, Vec3(0, 0, 0));
  world.transform().setPosition({0, 0, 0});
  frames(1, 0.1f);
  EXPECT_NEAR(world.particles()[0].position.x, 10.f, 1e-6f) << "world particles stay behind";
  // One step of gravity gives -9.81 * 0.1 = -0.981.
  EXPECT_NEAR(world.particles()[0].velocity.y, -0.981f, 1e-5f) << "gravity";

  engine.time().timeScale = 0.f;
  // Scaled and unscaled time have run alike so far, so this age holds for the ui system too. It
  // then gains 2 * 0.1 s while the local one stands still.
  const float before = local.particles()[0].age;
  frames(2, 0.1f);
  EXPECT_EQ(local.particles()[0].age, before) << "scaled particles freeze in a pause";
  EXPECT_NEAR(ui.particles()[0].age, before + 0.2f, 1e-5f);
}

TEST_F(ParticleSystemTest, ACopyStartsWithoutParticles) {
  ParticleSystem& p = effect();
  p.burstCount = 4;
  p.gameObject().setActive(true);
  frames(1, 0.1f);
  // The original holds four live particles at this point, so an empty list in the copy shows that
  // they are not carried over, while burstCount is.
  GameObject& copy = engine.scene().instantiate(p.gameObject());
  ParticleSystem* c = copy.getComponent<ParticleSystem>();
  EXPECT_TRUE(c->particles().empty());
  EXPECT_TRUE(c->isPlaying()) << "plays on awake";
  frames(1, 0.1f);
  EXPECT_EQ(c->particles().size(), 4u);
}

TEST_F(ParticleSystemTest, ParticlesDyingAmongTheLivingLeaveTheRestInOrderAndMoving) {
  // Lifetimes set between emissions put short-lived particles between long-lived ones: the
  // step drops them wherever they are, and every survivor keeps its place and its motion.
  ParticleSystem& p = effect();
  p.coneAngle = 0.f;
  p.startSpeed = 1.f;
  p.gameObject().setActive(true);
  frames(1, 0.1f);
  const float lifetimes[] = {1.f, 0.15f, 1.1f, 0.15f, 0.15f, 1.2f};
  for (float life : lifetimes) {
    // emit() takes the start values of the moment, so each pass gives its particle a lifetime and
    // size of its own. One short-lived particle stands alone and two stand side by side, which
    // covers single and consecutive removals.
    p.startLifetime = life;
    p.startSize = life;  // tells them apart
    p.emit(1);
  }
  // Particles emitted between frames are aged by the next frame: 0.1 s is still under 0.15, and
  // 0.2 s after the following one is over it.
  frames(1, 0.1f);
  ASSERT_EQ(p.particles().size(), 6u) << "0.1 s old: all alive";
  frames(1, 0.1f);
  ASSERT_EQ(p.particles().size(), 3u) << "0.2 s old: the short-lived are gone";
  const float kept[] = {1.f, 1.1f, 1.2f};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& q = p.particles()[i];
    EXPECT_EQ(q.size, kept[i]);
    EXPECT_NEAR(q.age, 0.2f, 1e-6f);
    EXPECT_NEAR(q.position.z, 0.2f, 1e-5f) << "moved in both steps";
  }
}

}  // namespace
}  // namespace kl
