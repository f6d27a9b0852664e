/*
 * Checks how the draws collected by add() are turned by build() into batches, each a key with a
 * range of one shared instance array. The tests number their instances and read the numbers back
 * through a batch's range, so a lost, misplaced or leftover instance shows up. Opaque draws are
 * grouped by key, transparent ones are ordered by distance first, and clear() begins the next
 * round.
 */
#include "engine/render/RenderBatcher.h"

#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

// Each instance carries its number in the colour's red channel so the order can be checked.
DrawInstance numbered(int n) {
  DrawInstance d;
  d.color = Vec4(float(n), 1, 1, 1);
  return d;
}

// The batch must come from this same batcher, since first and count are positions in its
// instances().
std::vector<int> order(const RenderBatcher& b, const RenderBatcher::Batch& batch) {
  std::vector<int> out;
  for (std::size_t i = batch.first; i < batch.first + batch.count; ++i)
    out.push_back(static_cast<int>(b.instances()[i].color.r));
  return out;
}

const BatchKey kBox{&builtinMesh(MeshShape::Box)};
const BatchKey kSphere{&builtinMesh(MeshShape::Sphere)};

TEST(RenderBatcherTest, DrawCallsDoNotGrowWithTheNumberOfIdenticalThings) {
  RenderBatcher b;
  for (int count : {1, 1000}) {
    // The batcher is reused, so without this the second pass would hold 1001 of each part instead
    // of 1000.
    b.clear();
    // An enemy: a capsule body and a sphere head, each in its own colour.
    for (int i = 0; i < count; ++i) {
      DrawInstance body = numbered(i), head = numbered(i);
      head.color.g = 0.5f;
      // The key is made afresh for each enemy, so a single batch also depends on builtinMesh
      // returning the same mesh every time.
      b.add({&builtinMesh(MeshShape::Capsule)}, body);
      b.add(kSphere, head);
    }
    b.build();
    ASSERT_EQ(b.opaque().size(), 2u) << count << " enemies";
    EXPECT_EQ(b.opaque()[0].count, std::size_t(count));
    EXPECT_EQ(b.opaque()[1].count, std::size_t(count));
    EXPECT_EQ(b.instances().size(), std::size_t(2 * count));
  }
}

TEST(RenderBatcherTest, InterleavedKeysAreGroupedKeepingTheirOrder) {
  RenderBatcher b;
  const BatchKey textured{kBox.mesh, &b, false};  // same mesh, another texture: another batch
  b.add(kBox, numbered(0));
  b.add(kSphere, numbered(1));
  b.add(kBox, numbered(2));
  b.add(textured, numbered(3));
  b.add(kSphere, numbered(4));
  b.build();
  ASSERT_EQ(b.opaque().size(), 3u);
  EXPECT_EQ(b.opaque()[0].key, kBox);
  EXPECT_EQ(order(b, b.opaque()[0]), (std::vector<int>{0, 2}));
  EXPECT_EQ(order(b, b.opaque()[1]), (std::vector<int>{1, 4}));
  EXPECT_EQ(order(b, b.opaque()[2]), (std::vector<int>{3}));
}

TEST(RenderBatcherTest, TransparentThingsAreDrawnFarToNearInRuns) {
  RenderBatcher b;
  const BatchKey glassBox{kBox.mesh, nullptr, true}, glassSphere{kSphere.mesh, nullptr, true};
  b.add(glassBox, numbered(0), 2.f);
  b.add(glassBox, numbered(1), 9.f);
  b.add(glassSphere, numbered(2), 5.f);
  b.add(glassBox, numbered(3), 7.f);
  b.add(kBox, numbered(4), 100.f);  // opaque: not part of the sorted list
  b.build();
  ASSERT_EQ(b.opaque().size(), 1u);
  // By distance the order is 1, 3, 2, 0. Box 0 shares its key with 1 and 3, but sphere 2 lies
  // between them in depth, so joining them would draw box 0 too early.
  ASSERT_EQ(b.transparent().size(), 3u);
  EXPECT_EQ(order(b, b.transparent()[0]), (std::vector<int>{1, 3}));  // 9, 7: neighbours share a draw
  EXPECT_EQ(order(b, b.transparent()[1]), (std::vector<int>{2}));     // 5
  EXPECT_EQ(order(b, b.transparent()[2]), (std::vector<int>{0}));     // 2
}

TEST(RenderBatcherTest, EachFrameStartsEmpty) {
  RenderBatcher b;
  b.add(kBox, numbered(0));
  b.add(kSphere, numbered(1));
  b.build();
  b.clear();
  b.add(kSphere, numbered(2));
  b.build();
  ASSERT_EQ(b.opaque().size(), 1u);
  EXPECT_EQ(b.opaque()[0].key, kSphere);
  EXPECT_EQ(order(b, b.opaque()[0]), (std::vector<int>{2}));
  // Building with nothing added must give empty lists, not the previous frame's.
  b.clear();
  b.build();
  EXPECT_TRUE(b.opaque().empty());
  EXPECT_TRUE(b.instances().empty());
}

}  // namespace
}  // namespace kl
