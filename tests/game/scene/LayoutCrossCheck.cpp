// Every scene test also checks that the interface layout hears of every change that matters:
// each update checks every canvas as a full check does, and a canvas found stale that nothing
// told the layout of fails the test (a writer of a Rect, a canvas or a laid-out transform that
// does not tell, whose change would otherwise stay off the screen).

#include "engine/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LayoutCrossCheck : public ::testing::Environment {
 public:
  void SetUp() override {
    kl::UiLayout::setCrossCheck(true);
    kl::UiLayout::takeCrossCheckMisses();
  }
  void TearDown() override {
    std::string first;
    const std::size_t misses = kl::UiLayout::takeCrossCheckMisses(&first);
    kl::UiLayout::setCrossCheck(false);
    EXPECT_EQ(misses, 0u) << "canvases the layout was not told of, the first " << first;
  }
};

[[maybe_unused]] const ::testing::Environment* const crossCheck =
    ::testing::AddGlobalTestEnvironment(new LayoutCrossCheck);

}  // namespace
