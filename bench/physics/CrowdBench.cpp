// Cost of one physics step for a crowd as the game has it: capsules without a body (static
// colliders moved by code) walking and turning through 100 trigger spheres (turret ranges) on a
// 100 x 100 map, for 1,000 and 10,000 walkers. Each case runs twice: alone, and with a volley of
// 20 falling capsule triggers with dynamic bodies (hero arrows), which the broadphase must pair
// with the crowd step by step. Prints the mean step time of each. Moving the walkers is not timed.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace kl;

double run(int walkers, bool volley, int steps) {
  Engine engine;
  PhysicsWorld world;
  engine.addModule(world);
  for (int i = 0; i < 100; ++i) {
    GameObject& o = engine.scene().createObject("range");
    o.transform().setPosition({-45.f + 10.f * float(i % 10), 0, -45.f + 10.f * float(i / 10)});
    auto& s = o.addComponent<SphereCollider>();
    s.radius = 5.f;
    s.isTrigger = true;
  }
  std::vector<Transform*> crowd;
  Random& random = engine.random();
  for (int i = 0; i < walkers; ++i) {
    GameObject& o = engine.scene().createObject("enemy");
    o.transform().setPosition({random.range(-50.f, 50.f), 0, random.range(-50.f, 50.f)});
    auto& c = o.addComponent<CapsuleCollider>();
    c.radius = 0.45f;
    c.height = 1.8f;
    c.center = {0, 0.9f, 0};
    crowd.push_back(&o.transform());
  }
  std::vector<Transform*> arrows;
  const auto shoot = [&] {
    for (Transform* t : arrows) engine.scene().remove(t->gameObject());
    arrows.clear();
    for (int i = 0; i < 20; ++i) {
      GameObject& o = engine.scene().createObject("arrow");
      o.transform().setPosition({random.range(-40.f, 40.f), 12.f, random.range(-40.f, 40.f)});
      auto& c = o.addComponent<CapsuleCollider>();
      c.radius = 0.25f;
      c.height = 2.2f;
      c.isTrigger = true;
      o.addComponent<Rigidbody>().mass = 0.2f;
      arrows.push_back(&o.transform());
    }
  };
  const float dt = 1.f / 60.f, speed = 3.f, turn = 0.6f;
  int frame = 0;
  auto walk = [&] {
    for (Transform* t : crowd) {
      Vec3 p = t->position();
      p.x += speed * dt;
      if (p.x > 50.f) p.x -= 100.f;
      t->setPositionAndRotation(p, glm::angleAxis(turn * dt * float(frame), Vec3(0, 1, 0)));
    }
    // A volley falls for about a second and a half before the next one.
    if (volley && frame % 90 == 0) shoot();
    ++frame;
  };
  for (int i = 0; i < 30; ++i) {
    walk();
    engine.frame(dt);
  }
  double seconds = 0;
  for (int i = 0; i < steps; ++i) {
    walk();
    const auto t0 = std::chrono::steady_clock::now();
    engine.frame(dt);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  engine.removeModule(world);
  return seconds * 1000.0 / steps;
}

}  // namespace

int main() {
  std::printf("physics step, 100 trigger spheres, capsules without a body walking and turning through them\n");
  for (const int walkers : {1000, 10000}) {
    const int steps = walkers == 1000 ? 900 : 270;
    const double alone = run(walkers, false, steps);
    const double volley = run(walkers, true, steps);
    std::printf("  %6d walkers: %7.3f ms/step alone, %7.3f ms/step with 20 arrows falling\n", walkers, alone, volley);
  }
  return 0;
}
