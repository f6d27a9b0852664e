#include "engine/render/RenderQuality.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

// The 3D scene's share of the window's pixels: the level's own scale on a plain screen, held to
// the level's density on a dense one (a phone at 2.6 pixels per point), never above the level's
// own scale, and level 4 draws every pixel wherever it runs.
TEST(RenderQuality, SceneScaleHoldsDenseScreensToTheLevelsDensity) {
  struct Case {
    int level;
    float density, scale;
  } cases[] = {
      {0, 1.f, 0.75f},        {1, 1.f, 1.f},         {4, 1.f, 1.f},          // a desktop window
      {0, 2.f, 0.375f},       {1, 1.5f, 1.f},        {1, 2.f, 0.75f},        // at and past the limit
      {1, 2.6f, 1.5f / 2.6f}, {2, 2.6f, 2.f / 2.6f}, {3, 2.6f, 2.f / 2.6f},  // a phone
      {4, 2.6f, 1.f},         {1, 0.5f, 1.f},                                // no limit; a sparse screen
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(RenderQuality::level(c.level).sceneScale(c.density), c.scale)
        << "level " << c.level << " at density " << c.density;
  for (int level = 0; level + 1 < RenderQuality::kLevels; ++level)
    EXPECT_LE(RenderQuality::level(level).sceneScale(2.6f), RenderQuality::level(level + 1).sceneScale(2.6f))
        << "a higher level never draws fewer pixels";
}

}  // namespace
}  // namespace kl
