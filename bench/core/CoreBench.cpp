// Frame cost of the component model against a plain loop, and the cost of copying and removing
// template objects. Prints medians of repeated runs and the ratios; asserts nothing.

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times the same increment through a plain virtual loop over small objects, the same loop over
// padded ones, and the engine's own walk over components. medianSeconds clocks each of these, and
// the two plain loops become the denominators of the printed ratios. A second engine then times
// copying a small object tree and removing the copies; those figures are means over 20 rounds, not
// medians.
struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void tick() = 0;
};
// On a 64-bit target the vtable pointer takes 8 bytes, n takes 4 and padding 4, which gives the 16
// bytes named in the printout.
struct Plain : PlainBase {
  int n = 0;
  void tick() override { ++n; }
};
// The same work on an object as large as the component, so the comparison isolates the
// engine's walk from the size of the objects walked.
struct PlainSized : PlainBase {
  int n = 0;
  // Never read or written, only there for size: 8 + 4 + 48 bytes round up to 64 on a 64-bit
  // target. The printed component size shows whether the match still holds.
  char payload[48];
  void tick() override { ++n; }
};

class Counter : public kl::Component {
 public:
  int n = 0;
  void update() override { ++n; }
};

class Linked : public kl::Component {
 public:
  kl::Ref<kl::GameObject> head;
  float speed = 1;
  void fields(kl::Fields& f) override {
    f("head", head);
    f("speed", speed);
  }
};

// Clocks each call of f separately and sorts the times, so a few slow runs barely move the result.
// An even count yields the upper of the two middle values: 200 runs return t[100]. runs must be at
// least 1, or there is no element to return.
template <class F>
double medianSeconds(int runs, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto a = Clock::now();
    f();
    t.push_back(std::chrono::duration<double>(Clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main() {
  constexpr int kCount = 10000;
  constexpr int kRuns = 200;

  std::vector<std::unique_ptr<PlainBase>> plain;
  for (int i = 0; i < kCount; ++i) plain.push_back(std::make_unique<Plain>());
  const double plainLoop = medianSeconds(kRuns, [&] {
    for (auto& p : plain) p->tick();
  });
  std::vector<std::unique_ptr<PlainBase>> sized;
  for (int i = 0; i < kCount; ++i) sized.push_back(std::make_unique<PlainSized>());
  const double sizedLoop = medianSeconds(kRuns, [&] {
    for (auto& p : sized) p->tick();
  });

  kl::Engine engine;
  for (int i = 0; i < kCount; ++i) engine.scene().createObject("c").addComponent<Counter>();
  // Must come before the timed runs, so that one-off start work stays out of both medians.
  engine.frame(0.016f);  // started() for all
  const double updates = medianSeconds(kRuns, [&] { engine.scene().runUpdate(); });
  const double frames = medianSeconds(kRuns, [&] { engine.frame(0.016f); });

  std::printf("component size %zu bytes\n", sizeof(Counter));
  std::printf("update() of %d components:        %8.1f us\n", kCount, updates * 1e6);
  std::printf("whole frame with them:              %8.1f us\n", frames * 1e6);
  std::printf("plain loop, objects of that size:   %8.1f us\n", sizedLoop * 1e6);
  std::printf("plain loop, 16-byte objects:        %8.1f us\n", plainLoop * 1e6);
  std::printf("ratio update walk / plain loop (same size): %.2f (goal: at most 2)\n", updates / sizedLoop);
  std::printf("ratio whole frame / plain loop (same size): %.2f\n", frames / sizedLoop);
  std::printf("ratio update walk / plain loop (16 bytes):  %.2f\n", updates / plainLoop);

  // Copies: a root with two children and a component whose reference is redirected.
  kl::Engine engine2;
  // The template lives in a scene of its own, so the scene being timed receives only the copies.
  kl::Scene prototypes(engine2, "prototypes");
  kl::GameObject& root = prototypes.createObject("enemy");
  kl::GameObject& head = prototypes.createObject("head", &root);
  prototypes.createObject("bar", &head);
  root.addComponent<Linked>().head = head;
  root.addComponent<Counter>();
  constexpr int kCopies = 1000;
  std::vector<kl::GameObject*> made;
  double copyTotal = 0, removeTotal = 0;
  for (int r = 0; r < 20; ++r) {
    // Drops the pointers to objects removed in the previous round; the vector keeps its capacity,
    // so later rounds do not pay for growing it.
    made.clear();
    const auto a = Clock::now();
    for (int i = 0; i < kCopies; ++i)
      made.push_back(&engine2.scene().instantiate(root, kl::Vec3(float(i), 0, 0), kl::Quat(1, 0, 0, 0)));
    const auto b = Clock::now();
    for (kl::GameObject* o : made) engine2.scene().remove(*o);
    // Timed together with the remove() calls, so work they leave until the end of the frame counts
    // as removal.
    engine2.scene().endOfFrame();
    const auto c = Clock::now();
    copyTotal += std::chrono::duration<double>(b - a).count();
    removeTotal += std::chrono::duration<double>(c - b).count();
  }
  // A total of 0.04 s would print as 0.04 / 20 / 1000 * 1e6 = 2 us a copy.
  std::printf("copy of a 3-object template:  %6.2f us each (%d copies, 20 rounds)\n", copyTotal / 20 / kCopies * 1e6,
              kCopies);
  std::printf("removal of such a copy:       %6.2f us each\n", removeTotal / 20 / kCopies * 1e6);
  std::printf("ratio removal / copy: %.2f\n", removeTotal / copyTotal);
  return 0;
}
