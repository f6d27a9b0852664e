// Frame cost of many animators (an enemy walk: a looping clip moving, turning and scaling a
// child) and of particle simulation. Prints medians of repeated runs; asserts nothing.

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The first and last keys are equal, so a looping clip comes back to its start without a jump.
kl::AnimationTrack track(const char* path, const char* property, std::vector<float> a, std::vector<float> b) {
  kl::AnimationTrack t;
  t.path = path;
  t.property = property;
  t.keys = {{0.f, a}, {0.5f, b}, {1.f, a}};
  return t;
}

// Takes a copy, so sorting leaves the caller's samples in order. Needs at least one sample; with
// 30 it returns the sixteenth smallest, the upper of the middle two.
double medianMs(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The controller is declared before the engine and so is destroyed after the animators that refer
// to it.
void animators(int count) {
  kl::AnimatorController c;
  c.parameters = {{"deadNo", kl::AnimatorController::ParameterType::Int, 0}};
  c.clips = {{"walk",
              0,
              {track("Body", "position", {0, 0, 0}, {0, 0.2f, 0}), track("Body", "rotation", {0, 0, -5}, {0, 0, 5}),
               track("Body", "scale", {1, 1, 1}, {1, 1.1f, 1})},
              {}}};
  c.states = {{"Walk", "walk", true, 1}, {"Dead", "", false, 1}};
  // deadNo starts at 0 and is not changed here, so the condition does not hold and the walk is
  // what gets timed.
  c.transitions = {{"*", "Dead", {{"deadNo", kl::AnimatorController::ConditionMode::Greater, 0}}, false, 1, 0, false}};
  kl::Engine engine;
  for (int i = 0; i < count; ++i) {
    kl::GameObject& o = engine.scene().createObject("enemy");
    engine.scene().createObject("Body", &o);
    o.addComponent<kl::Animator>().controller = kl::Ref<kl::AnimatorController>(c);
  }
  // Left untimed, to keep first-frame work out of the samples.
  engine.frame(1.f / 60);
  std::vector<double> ms;
  for (int run = 0; run < 30; ++run) {
    const auto t0 = Clock::now();
    engine.frame(1.f / 60);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::printf("%6d animators, 3 tracks each: %.3f ms per frame (%.2f us each)\n", count, medianMs(ms),
              1000.0 * medianMs(ms) / count);
}

void particles(int systems, int each) {
  kl::Engine engine;
  for (int i = 0; i < systems; ++i) {
    auto& p = engine.scene().createObject("fx").addComponent<kl::ParticleSystem>();
    // One burst fills the system to its cap and nothing is emitted later. The 31 frames cover
    // about half a second against a lifetime of 100, so the particle count stays steady while
    // timed.
    p.burstCount = each;
    p.maxParticles = each;
    p.emissionRate = 0;
    p.startLifetime = 100;
    p.gravityModifier = 1;
  }
  engine.frame(1.f / 60);
  std::vector<double> ms;
  for (int run = 0; run < 30; ++run) {
    const auto t0 = Clock::now();
    engine.frame(1.f / 60);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::printf("%6d particle systems x %d particles: %.3f ms per frame\n", systems, each, medianMs(ms));
}

}  // namespace

int main() {
  animators(1000);
  animators(10000);
  // This and the next call both simulate 10,000 particles, so their difference shows the cost per
  // system.
  particles(100, 100);
  particles(10, 1000);
  // A battle's worth: thousands of small effects, past what the caches hold.
  particles(3000, 24);
  // 600,000 particles, against 72,000 in the call before.
  particles(3000, 200);
}
