#include "game/turrets/KeyTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace {

// Keys as turrets make them: a handle's slot in the high half, its generation in the low one,
// slots close together, so runs collide and erasing must shift the right entries back.
std::uint64_t handleKey(std::uint32_t slot, std::uint32_t generation) {
  return (std::uint64_t(slot) << 32) | generation;
}

TEST(KeyTable, AgreesWithAStandardMapThroughMixedInsertsAndErasures) {
  KeyTable<int> table;
  std::unordered_map<std::uint64_t, int> model;
  std::mt19937 rng(7);
  for (int step = 0; step < 20000; ++step) {
    const std::uint64_t k = handleKey(rng() % 300 + 1, rng() % 3 + 1);
    switch (rng() % 3) {
      case 0: {
        bool added = false;
        table.at(k, &added) += step;
        EXPECT_EQ(added, model.count(k) == 0) << step;
        model[k] += step;
        break;
      }
      case 1:
        EXPECT_EQ(table.erase(k), model.erase(k) == 1) << step;
        break;
      default: {
        const int* v = table.find(k);
        const auto it = model.find(k);
        ASSERT_EQ(v != nullptr, it != model.end()) << step;
        if (v) {
          EXPECT_EQ(*v, it->second) << step;
        }
      }
    }
    ASSERT_EQ(table.size(), model.size()) << step;
  }
  for (const auto& [k, v] : model) {
    ASSERT_NE(table.find(k), nullptr);
    EXPECT_EQ(*table.find(k), v);
  }
}

TEST(KeyTable, EmptyAndDrainedTablesFindNothing) {
  KeyTable<int> table;
  EXPECT_EQ(table.find(handleKey(1, 1)), nullptr);
  EXPECT_FALSE(table.erase(handleKey(1, 1)));
  for (std::uint32_t i = 1; i <= 1000; ++i) table.at(handleKey(i, 1)) = static_cast<int>(i);
  for (std::uint32_t i = 1; i <= 1000; ++i) EXPECT_TRUE(table.erase(handleKey(i, 1)));
  EXPECT_EQ(table.size(), 0u);
  for (std::uint32_t i = 1; i <= 1000; ++i) EXPECT_FALSE(table.contains(handleKey(i, 1)));
  // A slot's next generation is another key.
  table.at(handleKey(5, 1)) = 1;
  EXPECT_FALSE(table.contains(handleKey(5, 2)));
}

}  // namespace
