#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define KL_TEST_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KL_TEST_POOLED 0
#endif
#endif
#ifndef KL_TEST_POOLED
#define KL_TEST_POOLED 1
#endif

namespace kl {
namespace {

std::uintptr_t lineOf(const void* p, std::ptrdiff_t offset = 0) {
  return (reinterpret_cast<std::uintptr_t>(p) + static_cast<std::uintptr_t>(offset)) / 64;
}

// A crowd's frame reads of most of its objects only the hierarchy stamp (just before the
// transform) and the transform's hot bytes: they must share one line in every object, new or
// made in a block a removed object left.
TEST(ObjectMemory, EveryObjectKeepsItsHotFieldsOnOneLine) {
  if (!KL_TEST_POOLED) GTEST_SKIP() << "sanitizer builds take objects from the general heap";
  Engine engine;
  Scene& scene = engine.scene();
  const auto check = [](const GameObject& o) {
    const Transform* t = &o.transform();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&o) % 64, 0u) << o.name();
    EXPECT_EQ(lineOf(t, -static_cast<std::ptrdiff_t>(sizeof(std::uint64_t))),
              lineOf(t, static_cast<std::ptrdiff_t>(Transform::kHotBytes) - 1))
        << o.name();
  };
  GameObject& root = scene.createObject("root");
  GameObject& body = scene.createObject("body", &root);
  GameObject& bar = scene.createObject("bar", &root);
  for (const GameObject* o : {&root, &body, &bar}) check(*o);

  scene.removeNow(body);
  engine.frame(0.1f);
  GameObject& again = scene.createObject("again", &root);
  check(again);
  // A reused block holds a whole new object.
  EXPECT_EQ(again.tag(), "Untagged");
  EXPECT_TRUE(again.activeInHierarchy());
  EXPECT_EQ(again.transform().localPosition(), Vec3(0.f));
  EXPECT_EQ(again.transform().localScale(), Vec3(1.f));
  EXPECT_EQ(again.transform().parent(), &root.transform());
  EXPECT_EQ(root.transform().childCount(), 2u);
}

// The fields are laid out by line, not in the order they are torn down in: a component that
// looks at its object as it goes must still find the object's name and transform standing.
struct LooksBackAsItGoes : Component {
  std::string* seen = nullptr;
  ~LooksBackAsItGoes() override {
    if (seen) *seen = gameObject().name() + " at " + std::to_string(gameObject().transform().localPosition().x);
  }
};

TEST(ObjectMemory, ComponentsGoWhileTheirObjectStillStands) {
  std::string seen;
  {
    Engine engine;
    GameObject& o = engine.scene().createObject("an object whose name is long enough for the heap");
    o.transform().setLocalPosition(Vec3(2.f, 0.f, 0.f));
    o.addComponent<LooksBackAsItGoes>().seen = &seen;
  }
  EXPECT_EQ(seen, "an object whose name is long enough for the heap at 2.000000");
}

}  // namespace
}  // namespace kl
