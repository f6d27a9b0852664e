// The script reader takes files a tester writes by hand: bad ones are refused naming the entry,
// never crash, and long ones read in one pass.
#include "app/Run.h"
#include "app/Script.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kl::app {
namespace {

// One refused script: `name` becomes part of the test's name, and `message` is a part of the error
// text that must appear. The text is a std::string because one case is put together at run time.
struct BadScript {
  const char* name;
  std::string text;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadScript. Failures then print the short name.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class ScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrors, AreRefusedNamingTheEntry) {
  registerAllTypes();
  Script script;
  std::string error;
  EXPECT_FALSE(script.parse(GetParam().text, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// 1e400 is too large for a double, so the JSON parser refuses it before there is an entry to name.
// 1e39 fits a double but not a float, whose limit is about 3.4e38. 4294967298 is 2^32 + 2 and
// would turn into the plausible level 2 if cut to 32 bits.
const BadScript kBadScripts[] = {
    {"at_too_large_for_a_double", R"([{"at": 1e400, "quit": true}])", "number overflow parsing '1e400'"},
    {"negative_at", R"([{"at": -1, "quit": true}])", "entry 0: needs \"at\""},
    {"quality_past_32_bits", R"([{"at": 0, "quality": 4294967298}])", "entry 0: \"quality\": needs a quality level"},
    {"point_overflows_a_float", R"([{"at": 0, "drag": {"from": [1e39, 0], "to": [0, 0]}}])", "entry 0: \"drag\""},
    {"seconds_overflow_a_float", R"([{"at": 0, "drag": {"from": [0, 0], "to": [1, 1], "seconds": 1e39}}])",
     "entry 0: \"drag\": \"seconds\" needs a duration"},
    {"pinch_overflows_a_float", R"([{"at": 0, "pinch": {"from": 1e39, "to": 1}}])", "entry 0: \"pinch\""},
    {"nested_too_deep", "[" + std::string(300, '[') + std::string(300, ']') + "]", "nesting deeper than 256"},
    {"two_actions", R"([{"at": 0, "quit": true, "key": "A"}])", "has two actions"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptErrors, ::testing::ValuesIn(kBadScripts),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Script, SpecialFilesAreRefusedNotWaitedOn) {
  test::TempDir dir;
  const std::string fifo = (dir.path() / "run.json").string();
  // Nothing opens the other end of the pipe.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Script script;
  std::string error;
  EXPECT_FALSE(script.load(fifo, error));  // would block forever on open or read if waited on
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_FALSE(script.load(dir.str(), error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(Script, AHundredThousandEntriesReadWhole) {
  registerAllTypes();
  std::string text = "[";
  // This makes about 2.2 million characters, enough for a reader that rescans or copies the rest
  // at each entry to become very slow.
  for (int i = 0; i < 100000; ++i) text += (i ? "," : "") + std::string(R"({"at": 1, "key": "A"})");
  text += "]";
  Script script;
  std::string error;
  ASSERT_TRUE(script.parse(text, error)) << error;
  EXPECT_FALSE(script.finished());
}

}  // namespace
}  // namespace kl::app
