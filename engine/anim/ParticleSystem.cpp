#include "engine/anim/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>

namespace kl {

void ParticleSystem::fields(Fields& f) {
  f("startColor", startColor);
  f("startSize", startSize);
  f("startSpeed", startSpeed);
  f("startLifetime", startLifetime);
  f("emissionRate", emissionRate);
  f("burstCount", burstCount);
  f("duration", duration);
  f("looping", looping);
  f("playOnAwake", playOnAwake);
  f("maxParticles", maxParticles);
  f("coneAngle", coneAngle);
  f("shapeRadius", shapeRadius);
  f("gravityModifier", gravityModifier);
  f("worldSpace", worldSpace);
  f("unscaledTime", unscaledTime);
  f("removeWhenDone", removeWhenDone);
}

void ParticleSystem::methods(Methods& m) {
  m("Play", &ParticleSystem::play);
  m("Stop", &ParticleSystem::stop);
  m("Clear", &ParticleSystem::clear);
}

void ParticleSystem::play() {
  run_.playing = run_.emitting = run_.played = true;
  run_.burstDone = false;
  run_.cycleTime = 0.f;
  run_.emittedInCycle = 0;
}

void ParticleSystem::stop() { run_.playing = run_.emitting = false; }

void ParticleSystem::clear() {
  run_.motion.clear();
  run_.look.clear();
}

void ParticleSystem::enabled() {
  if (playOnAwake) play();
}

void ParticleSystem::update() {
  const Time& t = time();
  simulate(unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void ParticleSystem::emit(int count) {
  Random& rng = engine().random();
  const int room = std::max(0, maxParticles - static_cast<int>(run_.motion.size()));
  count = std::min(count, room);
  const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.f, 180.f)));
  for (int i = 0; i < count; ++i) {
    // A direction uniform over the spherical cap around +Z, and a start point uniform in the
    // ball of shapeRadius.
    const float z = rng.range(cosMax, 1.f);
    const float phi = rng.range(0.f, 6.2831853f);
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    const Vec3 dir(r * std::cos(phi), r * std::sin(phi), z);
    Vec3 pos(0.f);
    if (shapeRadius > 0.f) {
      Vec3 u(rng.range(-1.f, 1.f), rng.range(-1.f, 1.f), rng.range(-1.f, 1.f));
      if (glm::length(u) > 1.f) u = glm::normalize(u);
      pos = u * shapeRadius;
    }
    Motion m;
    m.position = worldSpace ? transform().transformPoint(pos) : pos;
    m.velocity = (worldSpace ? transform().transformDirection(dir) : dir) * startSpeed;
    m.lifetime = startLifetime;
    run_.motion.push_back(m);
    run_.look.push_back({startColor, startSize});
  }
}

void ParticleSystem::simulate(float seconds) {
  const float dt = std::max(0.f, seconds);
  // Age first, so particles emitted this step start at age 0 where they were born.
  // One pass ages, moves and drops the dead, keeping the order: a battle has thousands of
  // small systems, and a second pass to drop them read every particle again.
  const Vec3 fall(0.f, -9.81f * gravityModifier * dt, 0.f);
  auto& ms = run_.motion;
  auto& looks = run_.look;
  std::size_t out = 0;
  for (std::size_t i = 0; i < ms.size(); ++i) {
    Motion& m = ms[i];
    m.age += dt;
    if (m.age >= m.lifetime) continue;
    m.velocity += fall;
    m.position += m.velocity * dt;
    if (out != i) {
      ms[out] = m;
      looks[out] = looks[i];
    }
    ++out;
  }
  ms.resize(out);
  looks.resize(out);

  if (run_.emitting) {
    const float cycle = std::max(duration, 1e-3f);
    float left = dt;
    // Walk the cycles this step covers (at most a few: frame times are capped). The count owed
    // is taken from the time into the cycle, not summed per step, so float steps lose nothing.
    for (int guard = 0; guard < 64 && run_.emitting; ++guard) {
      if (!run_.burstDone) {
        emit(burstCount);
        run_.burstDone = true;
      }
      const float step = std::min(left, cycle - run_.cycleTime);
      run_.cycleTime += step;
      left -= step;
      const bool ended = run_.cycleTime >= cycle - 1e-5f;
      if (ended) run_.cycleTime = cycle;
      const int owed = static_cast<int>(std::floor(std::max(0.f, emissionRate) * run_.cycleTime + 1e-3f));
      emit(owed - run_.emittedInCycle);
      run_.emittedInCycle = owed;
      if (!ended) break;
      if (looping) {
        run_.cycleTime = 0.f;
        run_.emittedInCycle = 0;
        run_.burstDone = false;
        if (left <= 1e-6f) break;
      } else {
        run_.emitting = false;
      }
    }
  }
  if (run_.playing && !run_.emitting && run_.motion.empty()) run_.playing = false;
  if (removeWhenDone && run_.played && !run_.playing && run_.motion.empty() && !run_.removed) {
    run_.removed = true;
    scene().remove(gameObject());
  }
}

}  // namespace kl
