#include "engine/content/PersistedJson.h"
#include "tests/engine/content/Fixtures.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

using test::Tank;

TEST(PersistedJson, WritesCompactFieldsInDeclarationOrder) {
  Tank other;
  Tank t;
  t.worldLevels = {3, 1, 0};
  t.stats.health = 5;
  t.stats.speed = 0.5f;
  t.kind = test::Kind::monster;
  t.label = "a\"b";
  t.other = other;
  EXPECT_EQ(toPersistedJson(t), R"({"worldLevels":[3,1,0],"stats":{"health":5,"speed":0.5,"levels":[]},"kind":2,)"
                                R"("flag":false,"label":"a\"b","other":{"instanceID":)" +
                                    std::to_string(other.instanceId()) + "}}");
}

TEST(PersistedJson, ReadsBackWhatItWroteAndOverwritesOnlyNamedFields) {
  Tank t;
  t.worldLevels = {3, 1, 0, 2, 2};
  t.stats.levels = {1, 2};
  t.flag = true;
  const std::string saved = toPersistedJson(t);
  Tank u;
  u.worldLevels = {0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(fromPersistedJson(u, saved));
  EXPECT_EQ(u.worldLevels, t.worldLevels);  // the saved list replaces the authored one, length included
  EXPECT_EQ(u.stats.levels, t.stats.levels);
  EXPECT_TRUE(u.flag);

  Tank v;
  v.label = "kept";
  ASSERT_TRUE(fromPersistedJson(v, R"({"worldLevels":[1],"unknown":5,"flag":"yes","stats":{"health":99}})"));
  EXPECT_EQ(v.worldLevels, std::vector<int>{1});
  EXPECT_EQ(v.label, "kept");
  EXPECT_FALSE(v.flag);  // a value that does not fit leaves the field alone
  EXPECT_EQ(v.stats.health, 99);
  EXPECT_FLOAT_EQ(v.stats.speed, 1.5f);
}

TEST(PersistedJson, RefusesTextThatIsNotAnObject) {
  Tank t;
  std::string error;
  for (const char* text : {"", "[1,2]", "{\"worldLevels\": [", "nul"}) {
    EXPECT_FALSE(fromPersistedJson(t, text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace kl
