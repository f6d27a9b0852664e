/*
 * Runs animators inside an engine, frame by frame, and checks which state they are in and what
 * they have written into fields and transforms. A typical test fills an AnimatorController by
 * hand, puts an animator using it in the scene, adds the objects its tracks name and then steps
 * frames; the objects come first because tracks are resolved once, at start. Parameters set
 * between frames are acted on in the next frame, which moves time on, tries transitions, writes
 * the values and then runs the events. The last test needs no engine and checks the controller's
 * own list of authoring problems.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "tests/engine/anim/AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kl {
namespace {

using namespace kl::test;

// A new fixture, and so a new engine, is made for each test: scene objects and a changed time
// scale do not carry over from one test to the next.
class AnimatorTest : public ::testing::Test {
 protected:
  // Tracks and events name components by their registered name, such as "Fader.alpha", so the
  // types must be known before an animator starts. The registry is a singleton, so this runs again
  // on the same registry for each test.
  void SetUp() override { registerTestTypes(); }
  // The default step is the float 0.1f, which is slightly more than 0.1. Five steps therefore add
  // up to just over 0.5 and reach the end of a 0.5 s clip on the fifth frame, which the exit time
  // checks count on.
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  Engine engine;
};

// A turret and HUD in one: a trigger fires a shot that returns by exit time, a bool closes,
// an int selects a death from any state.
AnimatorController turretController() {
  // Shared by several tests, which change the returned copy where they need to; they rely on the
  // names and on the order of clips and transitions here.
  AnimatorController c;
  c.parameters = {{"fireTrigger", PType::Trigger, 0}, {"hasEnded", PType::Bool, 0}, {"deadNo", PType::Int, 0}};
  c.clips = {{"fire", 0.5f, {}, {}}};
  // Each state gives its name, its clip (empty for none), whether it loops and its speed. No
  // default state is set, so the animator starts in the first one, Idle.
  c.states = {{"Idle", "", false, 1}, {"Fire", "fire", false, 1}, {"Closed", "", false, 1}, {"Dead", "", false, 1}};
  c.transitions = {transition("*", "Dead", {{"deadNo", Mode::Equals, 1}}),
                   transition("Idle", "Fire", {{"fireTrigger", Mode::True, 0}}), transition("Fire", "Idle"),
                   transition("Idle", "Closed", {{"hasEnded", Mode::True, 0}})};
  // Index 2 is Fire to Idle, so a transition inserted before it in the list must move this index
  // too. It has no conditions, and exit time alone brings the shot back: 1 means one full clip
  // length, here 0.5 s.
  c.transitions[2].hasExitTime = true;
  c.transitions[2].exitTime = 1.f;
  return c;
}

// Follows one animator through the whole turret controller. The steps build on each other: the
// frame counts assume that the frame which takes a transition leaves the new state at time 0, so
// its clip starts to move in the frame after.
TEST_F(AnimatorTest, TransitionsFireOnParameterChangesAndConsumeTriggers) {
  AnimatorController c = turretController();
  Animator& a = animated(engine, c);
  frames(1);
  EXPECT_EQ(a.currentState(), "Idle");

  a.setTrigger("fireTrigger");
  EXPECT_TRUE(a.getBool("fireTrigger"));
  frames(1);
  EXPECT_EQ(a.currentState(), "Fire");
  EXPECT_FALSE(a.getBool("fireTrigger")) << "the transition consumed the trigger";

  a.setTrigger("fireTrigger");  // nothing in Fire uses it: it waits
  // Fire was entered at time 0 in the frame before, so these four frames bring it to 0.4 s and the
  // next one to the clip's end.
  frames(4);
  EXPECT_EQ(a.currentState(), "Fire") << "0.4 of the 0.5 s clip";
  EXPECT_TRUE(a.getBool("fireTrigger"));
  frames(1);
  EXPECT_EQ(a.currentState(), "Idle") << "exit time reached at the clip's end";
  frames(1);
  EXPECT_EQ(a.currentState(), "Fire") << "the waiting trigger fires from Idle";
  EXPECT_FALSE(a.getBool("fireTrigger"));
  // The second shot began at 0 in the last frame, so five frames end it. With no trigger left
  // waiting, the three frames after that must stay in Idle.
  frames(5);
  ASSERT_EQ(a.currentState(), "Idle");
  frames(3);
  EXPECT_EQ(a.currentState(), "Idle") << "no trigger, no shot";

  a.setBool("hasEnded", true);
  frames(1);
  EXPECT_EQ(a.currentState(), "Closed");
  EXPECT_TRUE(a.getBool("hasEnded")) << "bools are not consumed";

  a.setInteger("deadNo", 1);
  frames(1);
  EXPECT_EQ(a.currentState(), "Dead") << "from any state";
  // deadNo is still 1, so the any-state transition's condition holds in each of these frames. If
  // it entered Dead again, the state time would go back to 0 instead of reaching 0.3.
  frames(3);
  EXPECT_EQ(a.currentState(), "Dead");
  EXPECT_NEAR(a.stateTime(), 0.3, 1e-6) << "an any-state transition does not re-enter its target";
}

// Each case builds a controller with one parameter "p" and one transition from A to B, applies the
// setter and runs one frame; the state then tells whether the condition held. Values equal to the
// threshold are listed to pin Greater and Less as strict.
TEST_F(AnimatorTest, ConditionsCompareParametersWithThresholds) {
  struct Case {
    const char* what;
    PType type;
    Mode mode;
    float threshold;
    std::function<void(Animator&)> set;
    bool fires;
  };
  const Case cases[] = {
      {"float above greater", PType::Float, Mode::Greater, 0.5f, [](Animator& a) { a.setFloat("p", 0.51f); }, true},
      {"float equal is not greater", PType::Float, Mode::Greater, 0.5f, [](Animator& a) { a.setFloat("p", 0.5f); },
       false},
      {"float below less", PType::Float, Mode::Less, 0.5f, [](Animator& a) { a.setFloat("p", 0.49f); }, true},
      {"float equal is not less", PType::Float, Mode::Less, 0.5f, [](Animator& a) { a.setFloat("p", 0.5f); }, false},
      {"int equals", PType::Int, Mode::Equals, 2, [](Animator& a) { a.setInteger("p", 2); }, true},
      {"int differs", PType::Int, Mode::Equals, 2, [](Animator& a) { a.setInteger("p", 3); }, false},
      {"int not equal", PType::Int, Mode::NotEqual, 2, [](Animator& a) { a.setInteger("p", 3); }, true},
      {"int equal is not 'not equal'", PType::Int, Mode::NotEqual, 2, [](Animator& a) { a.setInteger("p", 2); }, false},
      {"int greater", PType::Int, Mode::Greater, 2, [](Animator& a) { a.setInteger("p", 3); }, true},
      {"int equal is not greater", PType::Int, Mode::Greater, 2, [](Animator& a) { a.setInteger("p", 2); }, false},
      {"int less", PType::Int, Mode::Less, 2, [](Animator& a) { a.setInteger("p", 1); }, true},
      {"int default 0 is less than 2", PType::Int, Mode::Less, 2, [](Animator&) {}, true},
      {"bool true", PType::Bool, Mode::True, 0, [](Animator& a) { a.setBool("p", true); }, true},
      {"bool false does not meet true", PType::Bool, Mode::True, 0, [](Animator&) {}, false},
      {"bool false", PType::Bool, Mode::False, 0, [](Animator& a) { a.setBool("p", false); }, true},
      {"bool true does not meet false", PType::Bool, Mode::False, 0, [](Animator& a) { a.setBool("p", true); }, false},
      {"trigger set", PType::Trigger, Mode::True, 0, [](Animator& a) { a.setTrigger("p"); }, true},
      {"trigger reset", PType::Trigger, Mode::True, 0,
       [](Animator& a) {
         // Set and reset in the same gap between frames: the animator must see no trigger at all
         // in the next one.
         a.setTrigger("p");
         a.resetTrigger("p");
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    AnimatorController c;
    c.parameters = {{"p", k.type, 0}};
    c.states = {{"A", "", false, 1}, {"B", "", false, 1}};
    c.transitions = {transition("A", "B", {{"p", k.mode, k.threshold}})};
    // The message is evaluated only when the check fails, so reading the first problem is fine
    // although the list is normally empty.
    ASSERT_TRUE(c.problems().empty()) << c.problems()[0];
    Animator& a = animated(engine, c);
    // The parameter is set before the animator has run a frame, so values given this early must
    // survive its start.
    k.set(a);
    frames(1);
    EXPECT_EQ(a.currentState(), k.fires ? "B" : "A");
    // The controller is local to this pass of the loop, so the animator using it is removed and a
    // frame is run before the controller goes out of scope.
    engine.scene().remove(a.gameObject());
    frames(1);
  }
}

TEST_F(AnimatorTest, AllConditionsMustHold) {
  AnimatorController c = turretController();
  // Replaces the whole list, so no other transition can leave Idle. The first condition is met
  // alone for two frames, then deadNo 2 exceeds the threshold 1 and both hold.
  c.transitions = {transition("Idle", "Closed", {{"hasEnded", Mode::True, 0}, {"deadNo", Mode::Greater, 1}})};
  Animator& a = animated(engine, c);
  a.setBool("hasEnded", true);
  frames(2);
  EXPECT_EQ(a.currentState(), "Idle");
  a.setInteger("deadNo", 2);
  frames(1);
  EXPECT_EQ(a.currentState(), "Closed");
}

// Steps of 0.25 s are exact in binary, so the clock lands exactly on 0.5 and 1.25 and the checks
// do not depend on rounding.
TEST_F(AnimatorTest, ExitTimeInALoopWaitsForTheNextPass) {
  AnimatorController c;
  c.parameters = {{"go", PType::Bool, 0}};
  c.clips = {{"walk", 1.f, {}, {}}};
  c.states = {{"Walk", "walk", true, 1}, {"Stop", "", false, 1}};
  c.transitions = {transition("Walk", "Stop", {{"go", Mode::True, 0}})};
  c.transitions[0].hasExitTime = true;
  c.transitions[0].exitTime = 0.5f;
  Animator& a = animated(engine, c);
  // The animator's first frame already moves time on, unlike the frame that takes a transition:
  // two frames give 0.5 and the three below 1.25. The sixth reaches 1.5, which is 0.5 of the
  // second loop.
  frames(2, 0.25f);  // at 0.5 of the first loop, "go" still false
  a.setBool("go", true);
  frames(3, 0.25f);
  EXPECT_EQ(a.currentState(), "Walk") << "0.5 was passed before go was set";
  EXPECT_NEAR(a.normalizedTime(), 1.25, 1e-6);
  frames(1, 0.25f);
  EXPECT_EQ(a.currentState(), "Stop") << "fires as the second loop passes 0.5";
}

// Both clips have one key per track and so hold a fixed pose; whatever lies between the poses
// comes from the fade. Opening takes 0.5 s, which at 0.25 s a frame gives weights of 0, 0.5 and 1
// in the three frames from the transition on.
TEST_F(AnimatorTest, CrossFadeBlendsFromTheCurrentValues) {
  AnimatorController c;
  c.parameters = {{"Open", PType::Bool, 0}};
  c.clips = {{"closed", 0, {track("", "Fader.alpha", {{0, {0}}}), track("", "rotation", {{0, {0, 0, 0}}})}, {}},
             {"open", 0, {track("", "Fader.alpha", {{0, {1}}}), track("", "rotation", {{0, {0, 90, 0}}})}, {}}};
  c.states = {{"Closed", "closed", false, 1}, {"Open", "open", false, 1}};
  c.transitions = {transition("Closed", "Open", {{"Open", Mode::True, 0}}),
                   transition("Open", "Closed", {{"Open", Mode::False, 0}})};
  // Only the way to Open fades. The way back keeps the duration it was built with, and the last
  // step needs that to be instant.
  c.transitions[0].duration = 0.5f;
  Animator& a = animated(engine, c);
  Fader& fader = a.gameObject().addComponent<Fader>();
  frames(1, 0.25f);
  a.setBool("Open", true);
  // This frame takes the transition and leaves the fade at weight 0, so alpha is still exactly the
  // closed value.
  frames(1, 0.25f);
  EXPECT_TRUE(a.isInTransition());
  EXPECT_EQ(fader.alpha, 0.f) << "the fade starts where the values are";
  a.setBool("Open", false);  // the way back is not taken during the fade
  frames(1, 0.25f);
  EXPECT_TRUE(a.isInTransition());
  EXPECT_EQ(a.currentState(), "Open");
  EXPECT_NEAR(fader.alpha, 0.5f, 1e-5f);
  EXPECT_NEAR(a.transform().localEulerAngles().y, 45.f, 1e-3f) << "rotations blend by slerp";
  // The fade ends here, 0.5 s after it began. "Open" has been false since the first half, but the
  // way back is tried only in the next frame.
  frames(1, 0.25f);
  EXPECT_FALSE(a.isInTransition());
  EXPECT_NEAR(fader.alpha, 1.f, 1e-5f);
  frames(1, 0.25f);
  EXPECT_EQ(a.currentState(), "Closed") << "instant transition once the fade is over";
  EXPECT_EQ(fader.alpha, 0.f);
}

// Tweens a reflected float, colour, bool and int field and the local position of a child.
TEST_F(AnimatorTest, ClipTweensFieldsAndTransforms) {
  // Paths lead by object name from the animator's own object, which is the empty path, so
  // "Panel/Icon" is a grandchild. The clip gives 0 as its length while its keys run to 1 s, and
  // the steps below expect them to play through.
  AnimatorController c;
  c.clips = {
      {"show",
       0,
       {track("Panel", "Fader.alpha", {{0, {0}}, {1, {1}}}),
        track("Panel", "position", {{0, {0, 0, 0}}, {1, {2, 4, 0}}}),
        track("", "Fader.color", {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}}),
        track("Panel", "Fader.flag", {{0, {0}}, {0.5f, {1}}}), track("Panel", "Fader.count", {{0, {0}}, {1, {10}}}),
        track("Panel/Icon", "active", {{0, {1}}, {0.75f, {0}}}),
        track("Panel", "scale", {{0.5f, {2, 2, 2}}, {1, {3, 3, 3}}})},
       {}}};
  c.states = {{"Show", "show", false, 1}};
  Animator& a = animated(engine, c);
  Fader& own = a.gameObject().addComponent<Fader>();
  // The children are made after the animator but before its first frame, in time for the tracks to
  // find them.
  GameObject& panel = engine.scene().createObject("Panel", &a.gameObject());
  Fader& f = panel.addComponent<Fader>();
  GameObject& icon = engine.scene().createObject("Icon", &panel);

  // What must be seen after advancing by dt. The colour has no entry of its own, as its track runs
  // opposite or equal to alpha over the same second.
  struct Step {
    float dt;
    float alpha;
    Vec3 position;
    bool flag;
    int count;
    bool iconActive;
    float scale;
  };
  // Count is rounded, not cut: 0.25 of the way to 10 is 2.5 and gives 3. Flag and active hold a
  // key's value until the next key, so flag turns true at 0.5 and the icon goes off after 0.75.
  // Scale has its first key at 0.5 and holds 2 before it; at 0.8 it is 2 + 0.3 / 0.5 = 2.6.
  const Step steps[] = {
      {0.f, 0.f, {0, 0, 0}, false, 0, true, 2.f},  // the first frame writes time 0
      {0.25f, 0.25f, {0.5f, 1, 0}, false, 3, true, 2.f},
      {0.25f, 0.5f, {1, 2, 0}, true, 5, true, 2.f},
      {0.3f, 0.8f, {1.6f, 3.2f, 0}, true, 8, false, 2.6f},
      {0.3f, 1.f, {2, 4, 0}, true, 10, false, 3.f},  // past the end: held
  };
  float t = 0.f;
  for (const Step& s : steps) {
    t += s.dt;
    SCOPED_TRACE("t=" + std::to_string(t));
    engine.frame(s.dt);
    EXPECT_NEAR(f.alpha, s.alpha, 1e-5f);
    const Vec3 p = panel.transform().localPosition();
    EXPECT_NEAR(p.x, s.position.x, 1e-5f);
    EXPECT_NEAR(p.y, s.position.y, 1e-5f);
    EXPECT_EQ(f.flag, s.flag);
    EXPECT_EQ(f.count, s.count);
    EXPECT_EQ(icon.activeSelf(), s.iconActive);
    EXPECT_NEAR(panel.transform().localScale().x, s.scale, 1e-5f);
    // Red and opacity run from 1 to 0 while blue runs from 0 to 1, so at 0.8 s they are 0.2, 0.2
    // and 0.8.
    EXPECT_NEAR(own.color.r, 1.f - s.alpha, 1e-5f);
    EXPECT_NEAR(own.color.b, s.alpha, 1e-5f);
    EXPECT_NEAR(own.color.a, 1.f - s.alpha, 1e-5f);
  }
  EXPECT_EQ(panel.transform().position(), a.transform().position() + Vec3(2, 4, 0)) << "local";
}

// Targets are looked up again only when the hierarchy under the animator changed: one removed,
// or moved out from under it and removed there, is never written again (ASan sees a stale
// pointer), one moved back is animated again, and a held value still follows the parent.
TEST_F(AnimatorTest, TargetsThatLeaveOrGoAreNotWritten) {
  AnimatorController c;
  // Both Body tracks have equal keys, so the sampled values are the same each frame, while the arm
  // turns 90 degrees a second and shows whether it is still being written.
  c.clips = {{"sway",
              1.f,
              {track("Body", "position", {{0, {0, 1, 0}}, {1, {0, 1, 0}}}),
               track("Body", "rotation", {{0, {0, 0, 30}}, {1, {0, 0, 30}}}),
               track("Arm", "rotation", {{0, {0, 0, 0}}, {1, {0, 0, 90}}})},
              {}}};
  c.states = {{"Sway", "sway", true, 1}};
  Animator& a = animated(engine, c);
  GameObject& body = engine.scene().createObject("Body", &a.gameObject());
  GameObject& arm = engine.scene().createObject("Arm", &a.gameObject());
  frames(1);
  EXPECT_EQ(body.transform().localPosition(), Vec3(0, 1, 0));

  // The same values every frame: still right after the parent moves, and after something else
  // turned the body (its angles did not change, its rotation did).
  a.transform().setPosition(Vec3(5, 0, 0));
  body.transform().setLocalRotation(Quat(1, 0, 0, 0));
  frames(1);
  EXPECT_NEAR(body.transform().position().x, 5.f, 1e-6f);
  EXPECT_NEAR(body.transform().position().y, 1.f, 1e-6f);
  EXPECT_NEAR(body.transform().localEulerAngles().z, 30.f, 1e-3f);

  // The arm moves to the root and stays alive there: out of the subtree, written through its
  // handle; removed there, never written.
  arm.transform().setParent(nullptr);
  frames(1);
  // Taken one frame after the move, so both rotations compared come from after the arm left: about
  // 27 degrees here and 36 a frame later, still within the first loop.
  const Quat armWas = arm.transform().localRotation();
  frames(1);
  EXPECT_NE(arm.transform().localRotation(), armWas) << "a live target outside is still animated";
  engine.scene().removeNow(arm);
  frames(2);

  engine.scene().removeNow(body);
  frames(2);
  // Same name and same place as the removed body, but the tracks do not take it up: sway would
  // have put it at y 1, and it stays at 0.
  GameObject& again = engine.scene().createObject("Body", &a.gameObject());
  frames(1);
  EXPECT_EQ(again.transform().localPosition(), Vec3(0)) << "tracks are resolved once, at start";
}

// An animator keeps the first bindings' hot parts (kind, key hint, target) itself and the rest
// in its block: a clip whose tracks start among the kept ones and go on in the block writes
// each to its own target, in whichever state plays; a kept one whose target leaves the subtree
// is written through its handle, and once removed there, never again (ASan sees a stale one).
TEST_F(AnimatorTest, EveryClipWritesItsOwnTracksWhereverTheirBindingsAreKept) {
  // The two clips have four tracks in all, numbered across both. Each target or property ends up
  // with a value of its own, so a track written through another's binding would show in one of the
  // checks.
  AnimatorController c;
  c.clips = {{"idle", 1.f, {track("A", "position", {{0, {1, 0, 0}}, {1, {1, 0, 0}}})}, {}},
             {"run",
              1.f,
              {track("B", "position", {{0, {0, 2, 0}}, {1, {0, 4, 0}}}),
               track("C", "position", {{0, {0, 0, 3}}, {1, {0, 0, 6}}}),
               track("A", "scale", {{0, {2, 2, 2}}, {1, {2, 2, 2}}})},
              {}}};
  c.states = {{"Idle", "idle", true, 1}, {"Run", "run", true, 1}};
  Animator& a = animated(engine, c);
  GameObject& oa = engine.scene().createObject("A", &a.gameObject());
  GameObject& ob = engine.scene().createObject("B", &a.gameObject());
  GameObject& oc = engine.scene().createObject("C", &a.gameObject());
  frames(1);
  EXPECT_EQ(oa.transform().localPosition(), Vec3(1, 0, 0));
  EXPECT_EQ(ob.transform().localPosition(), Vec3(0)) << "another clip's track";
  EXPECT_EQ(oa.transform().localScale(), Vec3(1));

  // Play puts Run at time 0 and the frame after it moves on by 0.25 s: B is at 2 + 2 x 0.25 = 2.5
  // and C at 3 + 3 x 0.25 = 3.75.
  a.play("Run");
  frames(1, 0.25f);
  EXPECT_NEAR(ob.transform().localPosition().y, 2.5f, 1e-5f);
  EXPECT_NEAR(oc.transform().localPosition().z, 3.75f, 1e-5f);
  EXPECT_EQ(oa.transform().localScale(), Vec3(2));
  EXPECT_EQ(oa.transform().localPosition(), Vec3(1, 0, 0)) << "left as the other clip wrote it";

  ob.transform().setParent(nullptr);
  frames(1, 0.25f);
  EXPECT_NEAR(ob.transform().localPosition().y, 3.f, 1e-5f) << "a live target outside is still animated";
  engine.scene().removeNow(ob);
  // Run is now at 0.7 s, and C at 3 + 3 x 0.7 = 5.1: the track after the removed target's goes on
  // playing.
  frames(2, 0.1f);
  EXPECT_NEAR(oc.transform().localPosition().z, 5.1f, 1e-5f);
}

TEST_F(AnimatorTest, SpeedAndClock) {
  AnimatorController c;
  // The ramp covers 10 units in 10 s, so x reads directly as the seconds of clip time played.
  c.clips = {{"move", 0, {track("", "position", {{0, {0, 0, 0}}, {10, {10, 0, 0}}})}, {}}};
  c.states = {{"Move", "move", false, 0.5f}};
  Animator& scaled = animated(engine, c, "scaled");
  Animator& fast = animated(engine, c, "fast");
  fast.speed = 4.f;
  Animator& ui = animated(engine, c, "ui");
  ui.unscaledTime = true;
  // A frame of length 0 starts the three animators without moving their clocks. The 0.5 s that
  // follow give 0.5 x 0.5 = 0.25 and 0.5 x 4 x 0.5 = 1.
  frames(1, 0.f);
  frames(2, 0.25f);
  EXPECT_NEAR(scaled.transform().localPosition().x, 0.25f, 1e-5f) << "state speed 0.5";
  EXPECT_NEAR(fast.transform().localPosition().x, 1.f, 1e-5f) << "animator speed 4 x state 0.5";
  engine.time().timeScale = 0.f;  // paused
  // The unscaled animator gets these 0.5 s as well: 1 s in total at state speed 0.5 makes 0.5.
  frames(2, 0.25f);
  EXPECT_NEAR(scaled.transform().localPosition().x, 0.25f, 1e-5f);
  EXPECT_NEAR(ui.transform().localPosition().x, 0.5f, 1e-5f) << "UI animations play while paused";
}

// A looping clip plays at fmod(time, length) of its state's time, bit for bit, however far
// it has looped: steps landing exactly on the loop's end (which starts it again), many small
// steps, a pause, and jumps over several loops at once or back to the start.
TEST_F(AnimatorTest, LoopingClipPlaysAtTheRemainderOfItsTime) {
  AnimatorController c;
  // A ramp over a loop of 0.5 s: the loop's end and its start differ.
  const AnimationTrack ramp = track("", "position", {{0, {0, 0, 0}}, {0.5f, {1, 3, -2}}});
  c.clips = {{"ramp", 0.5f, {ramp}, {}}};
  c.states = {{"Ramp", "ramp", true, 1.f}};
  Animator& a = animated(engine, c);
  // Starts the animator at time 0, so the steps can call advance directly with exact amounts and
  // leave the engine's clock out.
  frames(1, 0.f);
  double time = 0.0;  // as the animator keeps it: frame times times speeds, in double
  // Advances the animator and a clock kept beside it, then samples the same track at the remainder
  // and compares bits, not nearness. The product is taken in float and then widened, so changing
  // that order could change the last bits. A failed ASSERT leaves just this lambda; the steps
  // after it still run.
  auto step = [&](float seconds) {
    a.advance(seconds);
    time += static_cast<double>(seconds * 1.f) * 1.f;
    float want[4];
    ASSERT_EQ(ramp.sample(static_cast<float>(std::fmod(time, 0.5)), false, want, 4), 3u);
    const Vec3 got = a.transform().localPosition();
    ASSERT_TRUE(sameBits(got, Vec3(want[0], want[1], want[2]))) << "at " << time << ": " << got.x << " vs " << want[0];
  };
  // The fourth and eighth steps land on 0.5 and 1.0, where the remainder is 0 and the position
  // must be the ramp's start, not its end.
  for (int i = 0; i < 9; ++i) step(0.125f);  // exact: 0.5 and 1.0 are loop ends
  for (int i = 0; i < 2000; ++i) step(1.f / 60.f);
  step(0.f);
  // Jumps over more than fourteen loops in one step, so taking off a single loop length would not
  // be enough.
  step(7.3f);
  step(1.f / 60.f);
  // Playing the state that is already current restarts it, so the clock kept beside it goes back
  // to 0 too.
  a.play("Ramp");  // back to time 0
  time = 0.0;
  step(0.f);
  step(0.3f);
}

TEST_F(AnimatorTest, ClipEventsCallBoundMethods) {
  std::vector<std::string> calls;
  AnimatorController c;
  SceneCall menu = authoredCall("Panel", "Fader", "MenuSetUI");
  menu.hasArg = true;
  menu.arg = CallArg::of(2);
  SceneCall hide = authoredCall("Panel/Icon", "GameObject", "SetActive");
  hide.hasArg = true;
  hide.arg = CallArg::of(false);
  // The events sit at 0, 0.5 and 0.75 s of a 1 s loop. The first target is the animator's own
  // object, the second its child and the third a grandchild.
  c.clips = {{"menu", 1.f, {}, {{0.f, authoredCall("", "Fader", "Ping")}, {0.5f, menu}, {0.75f, hide}}}};
  c.states = {{"Menu", "menu", true, 1}};
  Animator& a = animated(engine, c);
  // Both Faders record into the same list, so the order of calls across the two objects can be
  // checked.
  a.gameObject().addComponent<Fader>().calls = &calls;
  GameObject& panel = engine.scene().createObject("Panel", &a.gameObject());
  panel.addComponent<Fader>().calls = &calls;
  GameObject& icon = engine.scene().createObject("Icon", &panel);

  frames(1, 0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"Ping"})) << "an event at 0 fires on entry";
  frames(1, 0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"Ping", "MenuSetUI(2)"}));
  EXPECT_TRUE(icon.activeSelf());
  frames(1, 0.25f);
  EXPECT_FALSE(icon.activeSelf()) << "a call on the scene object itself";
  // Reaches 1 s, the end of the loop and time 0 of the next, so the event at 0 fires a second
  // time.
  frames(1, 0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"Ping", "MenuSetUI(2)", "Ping"})) << "the loop starts over";
  // At 1.25 s nothing is due and at 1.5 s the menu call comes again: four recorded calls in six
  // frames, so none was doubled or lost.
  frames(2, 0.25f);
  EXPECT_EQ(calls.back(), "MenuSetUI(2)");
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(AnimatorTest, AnEventMayChangeItsOwnAnimator) {
  AnimatorController c;
  // The event calls Play on the very animator that is running it, in the middle of that animator's
  // frame.
  SceneCall jump = authoredCall("", "Animator", "Play");
  jump.hasArg = true;
  jump.arg = CallArg::of(std::string("End"));
  c.clips = {{"intro", 1.f, {track("", "Fader.alpha", {{0, {0}}, {1, {1}}})}, {{0.5f, jump}}},
             {"end", 0, {track("", "Fader.alpha", {{0, {-1}}})}, {}}};
  c.states = {{"Intro", "intro", false, 1}, {"End", "end", false, 1}};
  Animator& a = animated(engine, c);
  Fader& f = a.gameObject().addComponent<Fader>();
  // The second frame reaches 0.5 s, writes alpha 0.5 from intro and then runs the event. The state
  // is already End, but its clip first writes in the next frame; -1 lies outside intro's range, so
  // it can come only from there.
  frames(2, 0.25f);
  EXPECT_EQ(a.currentState(), "End");
  EXPECT_NEAR(f.alpha, 0.5f, 1e-5f) << "the event ran after the frame's writes";
  frames(1, 0.25f);
  EXPECT_EQ(f.alpha, -1.f);
}

TEST_F(AnimatorTest, TemplatesShareAControllerButNotTheirState) {
  AnimatorController c = turretController();
  // The first clip is "fire". Its barrel track makes each animator's own progress visible as a
  // position.
  c.clips[0].tracks = {track("Barrel", "position", {{0, {0, 0, 0}}, {0.5f, {0, 0, -1}}})};
  Animator& a = animated(engine, c, "turret");
  engine.scene().createObject("Barrel", &a.gameObject());
  frames(1);
  a.setTrigger("fireTrigger");
  frames(3);  // a fires and is 0.2 s into the shot
  // The source is a live object in the middle of a shot, so state carried over into the copy would
  // show at once.
  GameObject& copy = engine.scene().instantiate(a.gameObject());
  Animator* b = copy.getComponent<Animator>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->currentState(), "Idle") << "a copy starts in the default state";
  b->setInteger("deadNo", 1);
  EXPECT_EQ(a.getInteger("deadNo"), 0) << "parameters are per animator";
  // Back to 0 before a frame runs, or the any-state transition would send the copy to Dead instead
  // of letting it fire.
  b->setInteger("deadNo", 0);
  b->setTrigger("fireTrigger");
  frames(1);
  EXPECT_EQ(a.currentState(), "Fire");
  EXPECT_EQ(b->currentState(), "Fire");
  // Each animator wrote its own barrel: the original is 0.3 s into its shot, the copy at 0.
  EXPECT_NEAR(a.gameObject().find("Barrel")->transform().localPosition().z, -0.6f, 1e-5f);
  EXPECT_EQ(copy.find("Barrel")->transform().localPosition().z, 0.f);
}

// The checks follow with no frame in between, so the reset or the kept state must be in place as
// soon as the animator is active again. The first half switches the object off, the second the
// component.
TEST_F(AnimatorTest, DisablingResetsUnlessKept) {
  AnimatorController c = turretController();
  Animator& a = animated(engine, c);
  a.setBool("hasEnded", true);
  frames(1);
  ASSERT_EQ(a.currentState(), "Closed");
  a.gameObject().setActive(false);
  a.gameObject().setActive(true);
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_FALSE(a.getBool("hasEnded"));

  a.keepStateOnDisable = true;
  a.setBool("hasEnded", true);
  frames(1);
  a.setEnabled(false);
  a.setEnabled(true);
  EXPECT_EQ(a.currentState(), "Closed");
}

// Three mistakes on the first animator give three reports: the unknown "Speed", used three times,
// an int set as a float, and an unknown state. A refused call changes nothing, so deadNo stays 0.
TEST_F(AnimatorTest, BadParameterUseIsReportedOncePerName) {
  AnimatorController c = turretController();
  Animator& a = animated(engine, c);
  DiagnosticCapture diagnostics;
  a.setFloat("Speed", 1.f);
  a.setFloat("Speed", 2.f);
  EXPECT_EQ(a.getFloat("Speed"), 0.f);
  a.setFloat("deadNo", 1.f);  // an int parameter
  EXPECT_EQ(a.getInteger("deadNo"), 0);
  a.play("Nowhere");
  EXPECT_EQ(diagnostics.lines().size(), 3u);
  EXPECT_NE(diagnostics.lines()[0].find("\"Speed\""), std::string::npos);
  EXPECT_NE(diagnostics.lines()[1].find("not a float"), std::string::npos);

  // Without a controller the report is not per name: two different triggers and a frame add a
  // single line, and the current state is empty.
  GameObject& o = engine.scene().createObject("bare");
  Animator& none = o.addComponent<Animator>();
  none.setTrigger("x");
  none.setTrigger("y");
  frames(1);
  EXPECT_EQ(none.currentState(), "");
  EXPECT_EQ(diagnostics.lines().size(), 4u) << "no controller: one report";
}

TEST_F(AnimatorTest, UnresolvedTracksAndEventsAreReportedAtStartAndSkipped) {
  AnimatorController c;
  // MenuSetUI takes an int: this call gives it no argument, and the next one gives it a string.
  SceneCall needsArg = authoredCall("", "Fader", "MenuSetUI");
  SceneCall wrongArg = authoredCall("", "Fader", "MenuSetUI");
  wrongArg.hasArg = true;
  wrongArg.arg = CallArg::of(std::string("two"));
  // Six of the seven tracks fail: no such object, component or field, a string field, two numbers
  // for a Vec3 and an unknown property. The five events fail as well, which makes the 11 reports
  // expected below.
  c.clips = {{"c",
              1.f,
              {track("Missing", "position", {{0, {1, 1, 1}}}), track("", "Image.color", {{0, {1, 1, 1, 1}}}),
               track("", "Fader.nope", {{0, {1}}}), track("", "Fader.label", {{0, {1}}}),
               track("", "Fader.offset", {{0, {1, 2}}}), track("", "spin", {{0, {1}}}),
               track("", "Fader.alpha", {{0, {0}}, {1, {1}}})},
              {{0.1f, authoredCall("", "Fader", "Dance")},
               {0.1f, authoredCall("Gone", "Fader", "Ping")},
               {0.1f, needsArg},
               {0.1f, wrongArg},
               {0.1f, authoredCall("", "Nope", "Ping")}}}};
  c.states = {{"S", "c", false, 1}};
  Animator& a = animated(engine, c);
  Fader& f = a.gameObject().addComponent<Fader>();
  // Placed before the first frame, because the reports are made when the animator starts.
  DiagnosticCapture diagnostics;
  frames(2, 0.25f);
  EXPECT_EQ(diagnostics.lines().size(), 11u);
  for (const std::string& line : diagnostics.lines())
    EXPECT_NE(line.find("animator on anim"), std::string::npos) << line;
  EXPECT_NEAR(f.alpha, 0.5f, 1e-5f) << "the good track still plays";
  frames(2, 0.25f);
  EXPECT_EQ(diagnostics.lines().size(), 11u) << "reported once";
}

TEST(AnimatorController, AuthoringProblemsAreListed) {
  AnimatorController c;
  // The name "b" is declared twice, first as a bool and then as an int. The first one counts, as
  // the transitions on "b" below are judged by the bool's rules.
  c.parameters = {{"b", PType::Bool, 0}, {"f", PType::Float, 0}, {"t", PType::Trigger, 0}, {"b", PType::Int, 0}};
  c.clips = {{"bad",
              0,
              {track("", "Fader.alpha", {{1, {0}}, {0.5f, {1}}}), track("", "position", {{0, {0, 0, 0}}, {1, {1}}})},
              {}}};
  c.states = {{"A", "bad", false, 1}, {"B", "missing", false, 1}};
  c.defaultState = "C";
  // The first six are each wrong in one way: target, source, parameter name, and a mode that does
  // not suit a float, a trigger or a bool. With the repeated parameter, two bad tracks, the
  // missing clip and the default state, that makes 11 problems.
  c.transitions = {transition("A", "Z"),
                   transition("Q", "A"),
                   transition("A", "B", {{"nope", Mode::True, 0}}),
                   transition("A", "B", {{"f", Mode::Equals, 1}}),
                   transition("A", "B", {{"t", Mode::False, 0}}),
                   transition("A", "B", {{"b", Mode::Greater, 0}}),
                   transition("*", "B", {{"b", Mode::True, 0}})};
  DiagnosticCapture diagnostics;
  c.loaded();
  const auto& p = c.problems();
  EXPECT_EQ(p.size(), 11u);
  EXPECT_EQ(diagnostics.lines().size(), p.size());
  // One fragment for each of the 11 problems, searched in the whole list, so neither their order
  // nor the rest of their wording matters. A newly detected mistake needs an entry here and a
  // higher count.
  for (const char* part :
       {"declared twice", "not in time order", "has 1 numbers", "no clip named \"missing\"", "defaultState",
        "no state named \"Z\"", "no state named \"Q\"", "no parameter named", "\"equals\" does not apply to the float",
        "\"false\" does not apply to the trigger", "\"greater\" does not apply to the bool"}) {
    bool found = false;
    for (const std::string& line : p) found = found || line.find(part) != std::string::npos;
    EXPECT_TRUE(found) << part;
  }
  EXPECT_EQ(c.compiled().transitions.size(), 1u) << "only the good transition is kept";
  // An unknown default state compiles to -1 and does not fall back to the first state.
  EXPECT_EQ(c.compiled().defaultState, -1);
}

}  // namespace
}  // namespace kl
