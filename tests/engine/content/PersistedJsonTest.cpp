/*
 * Checks saving an asset's fields as compact JSON and laying such text back over an existing
 * asset. Both directions follow the fields() list of Tank, so only listed members take part.
 * Reading changes just the members the text names, and it is all or nothing: text that is
 * malformed, of the wrong type, too deep or refused by the asset's own rule changes no field.
 */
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
  // A reference is saved as the instance id of its target, not its contents. The id is known only
  // at run time, so the expected text is assembled around it.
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
  // Six entries against the five saved, so a leftover sixth would show if the list were merged and
  // not replaced.
  u.worldLevels = {0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(fromPersistedJson(u, saved));
  EXPECT_EQ(u.worldLevels, t.worldLevels);  // the saved list replaces the authored one, length included
  EXPECT_EQ(u.stats.levels, t.stats.levels);
  EXPECT_TRUE(u.flag);

  Tank v;
  v.label = "kept";
  // The nested stats object names only health, so speed must keep its default of 1.5. The unknown
  // key is skipped without an error.
  ASSERT_TRUE(fromPersistedJson(v, R"({"worldLevels":[1],"unknown":5,"stats":{"health":99}})"));
  EXPECT_EQ(v.worldLevels, std::vector<int>{1});
  EXPECT_EQ(v.label, "kept");  // no member: the field keeps its value
  EXPECT_EQ(v.stats.health, 99);
  EXPECT_FLOAT_EQ(v.stats.speed, 1.5f);
}

// Star counts must lie in 0..3: the asset's own rule on saved values.
class Stars : public test::Tank {
 public:
  // An empty string accepts the values; other text refuses them and becomes part of the error.
  std::string persistedProblem() const override {
    for (int s : worldLevels)
      if (s < 0 || s > 3) return "star count out of range";
    return {};
  }
};

TEST(PersistedJson, ADamagedTextLeavesEveryValueAsItWas) {
  // Several cases put valid values ahead of the bad one, so a reader that stored as it went would
  // be caught. 18446744073709551615 is 2^64 - 1, which would become -1 if narrowed to an int.
  // Nothing is converted: 2.5 is not rounded, and 1 does not count as true.
  const struct {
    const char* text;
    const char* where;  // in the message
  } cases[] = {
      {R"({"worldLevels":"3"})", "/worldLevels"},
      {R"({"worldLevels":[1,2,"x"]})", "/worldLevels/2"},
      {R"({"worldLevels":[1,2.5]})", "/worldLevels/1"},
      {R"({"worldLevels":[1,2147483648]})", "/worldLevels/1"},
      {R"({"worldLevels":[1,-2147483649]})", "/worldLevels/1"},
      {R"({"worldLevels":[1,18446744073709551615]})", "/worldLevels/1"},
      {R"({"worldLevels":[0,0,0,0,0,0,0,9]})", "star count"},
      {R"({"worldLevels":[0],"stats":{"health":true}})", "/stats/health"},
      {R"({"stats":{"speed":1e300}})", "/stats/speed"},
      {R"({"stats":[]})", "/stats"},
      {R"({"flag":1})", "/flag"},
      {R"({"kind":"monster"})", "/kind"},
      {R"({"label":null})", "/label"},
      {R"({"other":5})", "/other"},
      {R"({"worldLevels":[0,1,2],"flag":true,"label":"new","other":{"instanceID":"x"}})", "/other"},
      {R"({"worldLevels":[0,1],"stats":{"levels":[[1]]}})", "/stats/levels/0"},
  };
  for (const auto& c : cases) {
    // A Stars, not a plain Tank, so that the range rule applies as well.
    Stars t;
    t.worldLevels = {3, 1, 0};
    t.stats.levels = {4};
    t.label = "mine";
    const std::string before = toPersistedJson(t);
    std::string error;
    EXPECT_FALSE(fromPersistedJson(t, c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.text << ": " << error;
    // Comparing the saved form covers every listed field at once.
    EXPECT_EQ(toPersistedJson(t), before) << c.text;
  }
}

TEST(PersistedJson, RefusesNestingPastASmallBound) {
  Tank t;
  std::string error;
  // The nesting sits under a key no field reads, so skipped values count towards the depth too.
  // Together with the shallow case this places the bound between 20 and 40 nested arrays, without
  // fixing it exactly.
  const std::string deep = R"({"unknown":)" + std::string(40, '[') + std::string(40, ']') + "}";
  EXPECT_FALSE(fromPersistedJson(t, deep, &error));
  EXPECT_NE(error.find("nesting"), std::string::npos) << error;
  const std::string shallow = R"({"unknown":)" + std::string(20, '[') + std::string(20, ']') + "}";
  EXPECT_TRUE(fromPersistedJson(t, shallow, &error)) << error;
  // Far deeper than the stack could take when the tree is copied or written.
  const std::string hostile = std::string(200000, '[') + std::string(200000, ']');
  // Only the refusal is checked, as this root is an array and could be refused for that as well.
  EXPECT_FALSE(fromPersistedJson(t, hostile, &error));
}

TEST(PersistedJson, RefusesTextThatIsNotAnObject) {
  Tank t;
  std::string error;
  // In turn: no text, a root of the wrong kind, a text cut off inside a list, and a broken
  // literal.
  for (const char* text : {"", "[1,2]", "{\"worldLevels\": [", "nul"}) {
    EXPECT_FALSE(fromPersistedJson(t, text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace kl
