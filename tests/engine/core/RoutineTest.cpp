/*
 * Drives coroutine routines, frame time, random numbers and log capture through fixed inputs and
 * checks the results. The routine tests each build an engine with one component whose coroutines
 * append words to a list, so the list shows how far a routine got and in what order. Time moves on
 * only when a test runs frames, so the waits can be counted out by hand.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kl {
namespace {

class Sequencer : public Component {
 public:
  std::vector<std::string> steps;

  Task scaled() {
    steps.push_back("begin");
    co_await wait(0.5f);
    steps.push_back("half");
    co_await wait(0.5f);
    steps.push_back("end");
  }
  Task realtime() {
    co_await waitRealtime(1.0f);
    steps.push_back("real");
  }
  Task child() {
    co_await wait(0.25f);
    steps.push_back("child");
  }
  Task parent() {
    co_await child();
    steps.push_back("parent");
  }
  // Removes its own object while the routine is running and then waits again, so the scheduler has
  // to drop a routine whose component has gone.
  Task selfRemoving() {
    co_await nextFrame();
    scene().removeNow(gameObject());
    co_await wait(1.f);
    steps.push_back("never");
  }
};

struct Fixture {
  Engine engine;
  // Initialised from engine, which must stay declared above it because members are built in
  // declaration order.
  Sequencer& seq = engine.scene().createObject("s").addComponent<Sequencer>();
  void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
};

TEST(Routine, RunsToFirstWaitAtOnceThenWaitsScaledTime) {
  Fixture f;
  f.seq.startRoutine(f.seq.scaled());
  EXPECT_EQ(f.seq.steps, (std::vector<std::string>{"begin"}));
  // Four frames make 0.4 s, short of the 0.5 s wait; the fifth reaches it.
  f.frames(4, 0.1f);
  EXPECT_EQ(f.seq.steps.size(), 1u);
  f.frames(1, 0.1f);
  EXPECT_EQ(f.seq.steps.back(), "half");
  f.frames(5, 0.1f);
  EXPECT_EQ(f.seq.steps.back(), "end");
  EXPECT_EQ(f.engine.scene().scheduler().activeCount(), 0u);
}

TEST(Routine, ScaledWaitsFreezeAtTimeScaleZeroRealtimeWaitsDoNot) {
  Fixture f;
  f.seq.startRoutine(f.seq.scaled());
  f.seq.startRoutine(f.seq.realtime());
  f.engine.time().timeScale = 0.f;
  // Twenty frames are 2 s of real time, past the 1 s realtime wait, but 0 s of scaled time.
  f.frames(20, 0.1f);
  EXPECT_EQ(f.seq.steps, (std::vector<std::string>{"begin", "real"}));
  f.engine.time().timeScale = 2.f;
  f.frames(3, 0.1f);  // 0.6 scaled seconds
  EXPECT_EQ(f.seq.steps.back(), "half");
}

TEST(Routine, AwaitedTaskRunsBeforeItsCaller) {
  Fixture f;
  f.seq.startRoutine(f.seq.parent());
  f.frames(3, 0.1f);
  EXPECT_EQ(f.seq.steps, (std::vector<std::string>{"child", "parent"}));
}

TEST(Routine, EndsWithItsComponentAndWithDeactivation) {
  Fixture f;
  f.seq.startRoutine(f.seq.selfRemoving());
  f.frames(30, 0.1f);
  // Only the scheduler is read here, since f.seq refers to a component on the object the routine
  // removed.
  EXPECT_EQ(f.engine.scene().scheduler().activeCount(), 0u);

  Fixture g;
  g.seq.startRoutine(g.seq.scaled());
  g.seq.gameObject().setActive(false);
  g.seq.gameObject().setActive(true);
  // Two seconds would cover both waits, so a list with only "begin" shows that reactivating the
  // object does not resume the routine.
  g.frames(20, 0.1f);
  EXPECT_EQ(g.seq.steps, (std::vector<std::string>{"begin"}));
}

TEST(Routine, GoesOnWhileItsComponentIsDisabledButEndsWhenItsObjectIsHidden) {
  Fixture f;
  f.seq.startRoutine(f.seq.scaled());
  f.seq.setEnabled(false);
  f.frames(6, 0.1f);
  EXPECT_EQ(f.seq.steps.back(), "half");
  f.seq.gameObject().setActive(false);
  f.seq.gameObject().setActive(true);
  f.frames(10, 0.1f);
  EXPECT_EQ(f.seq.steps.back(), "half");
}

TEST(Routine, StopRoutine) {
  Fixture f;
  RoutineId id = f.seq.startRoutine(f.seq.scaled());
  f.seq.stopRoutine(id);
  f.frames(20, 0.1f);
  EXPECT_EQ(f.seq.steps, (std::vector<std::string>{"begin"}));
}

TEST(Time, FrameTimeIsCappedAndScaled) {
  Time t;
  t.timeScale = 2.f;
  // The step is cut to 1/3 s first and then doubled to 2/3 s; scaling before the cap would leave
  // 1/3 s.
  t.advance(1.0f);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 1.f / 3.f);
  EXPECT_FLOAT_EQ(t.deltaTime, 2.f / 3.f);
  t.timeScale = -1.f;  // nonsense scales freeze rather than run time backwards
  t.advance(0.1f);
  EXPECT_EQ(t.deltaTime, 0.f);
}

TEST(Random, RangesAndSeeds) {
  Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    const int v = a.range(3, 7);
    EXPECT_EQ(v, b.range(3, 7));
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 7);
    const float f = a.range(-1.f, 1.f);
    // The result is dropped, but the draw keeps b in step with a for the next integer comparison.
    b.range(-1.f, 1.f);
    EXPECT_GE(f, -1.f);
    EXPECT_LE(f, 1.f);
  }
  // Empty and reversed ranges give back the low bound.
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_EQ(a.range(5, 2), 5);
  bool seen[4] = {};
  for (int i = 0; i < 200; ++i) seen[a.range(0, 4)] = true;
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST(Log, CapturesLinesAndTheErrorKind) {
  LogCapture cap;
  log("you win");
  logError("Not enough diamond");
  ASSERT_EQ(cap.entries().size(), 2u);
  EXPECT_EQ(cap.entries()[0].kind, LogKind::Line);
  EXPECT_EQ(cap.entries()[1].kind, LogKind::Error);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"you win", "Not enough diamond"}));
  EXPECT_STREQ(boolText(true), "True");
}

}  // namespace
}  // namespace kl
