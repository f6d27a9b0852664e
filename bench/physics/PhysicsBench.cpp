// Cost of one physics step while kinematic spheres (enemies) walk through 100 trigger spheres
// (turret ranges) on a 100 x 100 map, for 1,000 and 10,000 walkers on the same map. Prints the
// mean step time of each and the growth ratio. Moving the walkers is not timed.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace kl;

// Counts the notices a range receives, to show the triggers are really at work.
class Counter : public Component {
 public:
  long* count = nullptr;
  explicit Counter(long& c) : count(&c) {}
  void triggerEntered(Collider&) override { ++*count; }
  void triggerLeft(Collider&) override { ++*count; }
};

struct Result {
  double msPerStep;
  double overlaps;
  double noticesPerStep;
};

Result run(int walkers, int steps) {
  Engine engine;
  PhysicsWorld world;
  engine.addModule(world);
  long notices = 0;
  for (int i = 0; i < 100; ++i) {
    GameObject& o = engine.scene().createObject("range");
    o.transform().setPosition({-45.f + 10.f * (i % 10), 0, -45.f + 10.f * (i / 10)});
    auto& s = o.addComponent<SphereCollider>();
    s.radius = 5.f;
    s.isTrigger = true;
    o.addComponent<Counter>(notices);
  }
  std::vector<Transform*> moving;
  Random& random = engine.random();
  for (int i = 0; i < walkers; ++i) {
    GameObject& o = engine.scene().createObject("enemy");
    o.transform().setPosition({random.range(-50.f, 50.f), 0, random.range(-50.f, 50.f)});
    o.addComponent<SphereCollider>().radius = 0.5f;
    o.addComponent<Rigidbody>().isKinematic = true;
    moving.push_back(&o.transform());
  }
  const float dt = 1.f / 60.f, speed = 3.f;
  auto walk = [&] {
    for (Transform* t : moving) {
      Vec3 p = t->position();
      p.x += speed * dt;
      if (p.x > 50.f) p.x -= 100.f;
      t->setPosition(p);
    }
  };
  for (int i = 0; i < 30; ++i) {
    walk();
    engine.frame(dt);
  }
  notices = 0;
  double seconds = 0, overlaps = 0;
  for (int i = 0; i < steps; ++i) {
    walk();
    const auto t0 = std::chrono::steady_clock::now();
    engine.frame(dt);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    overlaps += double(world.triggerOverlapCount());
  }
  engine.removeModule(world);
  return {seconds * 1000.0 / steps, overlaps / steps, double(notices) / steps};
}

}  // namespace

int main() {
  const Result small = run(1000, 600);
  const Result large = run(10000, 200);
  std::printf("physics step, 100 trigger spheres, kinematic spheres walking through them\n");
  std::printf("  %6d walkers: %7.3f ms/step  (%.0f overlaps, %.1f notices per step)\n", 1000, small.msPerStep,
              small.overlaps, small.noticesPerStep);
  std::printf("  %6d walkers: %7.3f ms/step  (%.0f overlaps, %.1f notices per step)\n", 10000, large.msPerStep,
              large.overlaps, large.noticesPerStep);
  std::printf("  growth 10,000 / 1,000: %.2f (linear would be 10)\n", large.msPerStep / small.msPerStep);
  return 0;
}
