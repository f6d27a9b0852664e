#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kl {
namespace {

bool listed(const MeshRenderer* r) {
  const auto& all = RunningSet<MeshRenderer>::all();
  return std::find(all.begin(), all.end(), r) != all.end();
}

// The renderer walks only the running renderers; the list must follow every way a renderer
// starts and stops, and a copy must get its own place rather than its original's.
TEST(MeshRendererTest, TheRunningListFollowsTheLifecycle) {
  Engine engine;
  Scene& s = engine.scene();
  const std::size_t before = RunningSet<MeshRenderer>::all().size();
  GameObject& a = s.createObject("a");
  MeshRenderer& ra = a.addComponent<MeshRenderer>();
  GameObject& b = s.createObject("b");
  MeshRenderer& rb = b.addComponent<MeshRenderer>();
  GameObject& copy = s.instantiate(a, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
  MeshRenderer* rc = copy.getComponent<MeshRenderer>();
  EXPECT_TRUE(listed(&ra) && listed(&rb) && listed(rc));
  EXPECT_EQ(RunningSet<MeshRenderer>::all().size(), before + 3);

  a.setActive(false);
  rb.setEnabled(false);
  EXPECT_FALSE(listed(&ra));
  EXPECT_FALSE(listed(&rb));
  EXPECT_TRUE(listed(rc));
  a.setActive(true);
  EXPECT_TRUE(listed(&ra));
  s.removeNow(copy);
  EXPECT_FALSE(listed(rc));
  EXPECT_EQ(RunningSet<MeshRenderer>::all().size(), before + 1);
}

TEST(MeshRendererTest, ColourIsTheMaterialsTimesTheRenderers) {
  Material glass;
  glass.color = {0.5f, 1.f, 1.f, 0.5f};
  glass.emission = {0.2f, 0.f, 0.f, 1.f};
  glass.transparent = true;
  Engine engine;
  MeshRenderer& r = engine.scene().createObject("o").addComponent<MeshRenderer>();
  r.color = {0.5f, 0.5f, 1.f, 1.f};
  EXPECT_EQ(r.finalColor(), (Color{0.5f, 0.5f, 1.f, 1.f}));  // no material: the colour itself
  EXPECT_FALSE(r.transparent());
  r.material = Ref<Material>(&glass);
  EXPECT_EQ(r.finalColor(), (Color{0.25f, 0.5f, 1.f, 0.5f}));
  EXPECT_EQ(r.finalEmission(), glass.emission);
  EXPECT_TRUE(r.transparent());
}

}  // namespace
}  // namespace kl
