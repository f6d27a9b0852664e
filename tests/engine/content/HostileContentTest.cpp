// Content a modder or a damaged download could hand the reader: every case must be refused with
// the file, the JSON pointer and what was wrong, and never crash, hang or be taken silently.
#include "engine/content/ContentDatabase.h"
#include "engine/content/Json.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "tests/engine/content/Fixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <functional>

namespace kl {
namespace {

// A project that is fine in itself, so the refusal under test comes from the scene or what it
// refers to. Index 2 must hold "Ignore Raycast", as that layer is reserved.
const char* kProject = R"({"layers": ["Default", "", "Ignore Raycast"], "scenes": ["scenes/a.json"]})";

// Wraps the members in a scene of one object with one Holder, whose pointer is
// /objects/0/components/0. The text is spliced in after the type and a comma, so it needs at least
// one member and no trailing comma.
std::string holder(const std::string& members) {
  return R"({"objects": [{"components": [{"type": "Holder", )" + members + "}]}]}";
}

// One refused input and the error it must produce. The file is the one at fault, which may be a
// template or asset and not the scene. An empty pointer means the error concerns the file as a
// whole, and the message need only be a part of the reported one.
struct Hostile {
  const char* name;
  std::function<void(test::TempDir&)> setUp;  // writes scenes/a.json and what it refers to
  std::string file;
  const char* where;
  const char* message;
};

// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class HostileContent : public ::testing::TestWithParam<Hostile> {};

// Loads the project, then builds the scene, gathering errors from both steps in one list. The
// build must fail, and at least one error must match file, pointer and message together; further
// errors are allowed.
TEST_P(HostileContent, IsRefusedWithFileAndPointer) {
  const Hostile& c = GetParam();
  test::registerFixtureTypes();
  test::TempDir dir;
  dir.write("project.json", kProject);
  c.setUp(dir);
  Engine engine;
  ContentDatabase db(engine, dir.str());
  ContentErrors errors;
  db.loadProject(errors);
  EXPECT_FALSE(db.buildScene("scenes/a.json", 0, errors));
  bool found = false;
  for (const ContentError& e : errors.all())
    found = found || (e.file == c.file && e.where == c.where && e.message.find(c.message) != std::string::npos);
  EXPECT_TRUE(found) << "expected " << c.file << ": " << c.where << ": ..." << c.message << "\ngot:\n" << errors.text();
}

// The text is captured by value because the returned function runs long after the argument is
// gone.
auto scene(std::string text) {
  return [text](test::TempDir& d) { d.write("scenes/a.json", text); };
}

// A chain of templates, each one the child template of the one before.
void templateChain(test::TempDir& d, int length) {
  // File t0 names t1 and so on, and the last one names no child. With a length of 1000 the files
  // t0 to t31 make up the 32 permitted levels, so the refusal falls on t32.
  d.write("scenes/a.json", R"({"objects": [{"template": "templates/t0.json"}]})");
  for (int i = 0; i < length; ++i)
    d.write("templates/t" + std::to_string(i) + ".json",
            i + 1 < length ? R"({"children": [{"template": "templates/t)" + std::to_string(i + 1) + R"(.json"}]})"
                           : R"({"name": "last"})");
}

// Numbers sit just past a type's range. 1e400 fails in the parser as no double holds it, whereas
// 1e39 fits a double but not a float, so it is refused later, with a pointer. 4294967296 is 2^32,
// which would turn into a harmless 0 if it were cut to 32 bits. Size cases go past their limit
// too: kMaxJsonString + 1 gives the 1048577 bytes in the message.
const Hostile kCases[] = {
    {"number_too_large_for_a_double", scene(holder(R"("speed": 1e400)")), "scenes/a.json", "",
     "number overflow parsing '1e400'"},
    {"float_overflows_to_infinity", scene(holder(R"("speed": 1e39)")), "scenes/a.json", "/objects/0/components/0/speed",
     "out of range for a float"},
    {"float_in_a_vector_overflows", scene(R"({"objects": [{"position": [0, -1e39, 0]}]})"), "scenes/a.json",
     "/objects/0/position/1", "out of range for a float"},
    {"uniform_scale_overflows", scene(R"({"objects": [{"scale": 3.5e38}]})"), "scenes/a.json", "/objects/0/scale",
     "out of range for a float"},
    {"integer_past_32_bits", scene(holder(R"("count": 4294967296)")), "scenes/a.json", "/objects/0/components/0/count",
     "out of range"},
    {"layer_index_past_32_bits", scene(R"({"objects": [{"layer": 4294967296}]})"), "scenes/a.json", "/objects/0/layer",
     "an index 0..31"},
    {"call_argument_past_32_bits", scene(R"({"objects": [{"name": "A", "components": [{"type": "Holder",
        "onPress": [{"target": "A", "component": "Holder", "method": "SetCount", "args": [4294967296]}]}]}]})"),
     "scenes/a.json", "/objects/0/components/0/onPress/0/args/0", "out of range for a 32-bit integer"},
    {"enum_value_out_of_range",
     [](test::TempDir& d) {
       // The bad value is in the asset, so the error must name this file and a pointer within it,
       // not the scene that refers to it.
       d.write("assets/k.json", R"({"type": "Tank", "kind": 99})");
       d.write("scenes/a.json", holder(R"("asset": "assets/k.json")"));
     },
     "assets/k.json", "/kind", "integer 99 names no value (one of: 0 walking, 1 riding, 2 monster)"},
    {"negative_count_in_a_list", scene(holder(R"("stats": {"levels": [1, -1]})")), "scenes/a.json",
     "/objects/0/components/0/stats/levels/1", "expected 0 or more, found -1"},
    {"zero_health", scene(holder(R"("stats": {"health": 0})")), "scenes/a.json", "/objects/0/components/0/stats/health",
     "expected above 0, found 0"},
    {"template_chain_too_deep", [](test::TempDir& d) { templateChain(d, 1000); }, "templates/t32.json", "",
     "files refer to each other more than 32 deep"},
    {"file_name_too_long",
     [](test::TempDir& d) {
       // Nothing refers to this file. Writing it puts the templates directory in place, so that
       // opening fails on the length of the name and not on a missing directory.
       d.write("templates/short.json", "{}");
       d.write("scenes/a.json", R"({"objects": [{"template": "templates/)" + std::string(300, 'x') + R"(.json"}]})");
     },
     "templates/" + std::string(300, 'x') + ".json", "", "cannot open: File name too long"},
    {"fifo_as_a_template",
     [](test::TempDir& d) {
       d.write("scenes/a.json", R"({"objects": [{"template": "templates/fifo.json"}]})");
       // The directory has to exist before mkfifo can make an entry in it.
       std::filesystem::create_directories(d.path() / "templates");
       // An ordinary blocking open of a fifo for reading waits for a writer, and none comes here,
       // so a reader that skipped the file type check would hang. A failed ASSERT leaves only this
       // lambda, not the test body.
       ASSERT_EQ(::mkfifo((d.path() / "templates/fifo.json").c_str(), 0600), 0);
     },
     "templates/fifo.json", "", "not a regular file"},
    {"directory_as_a_template",
     [](test::TempDir& d) {
       d.write("scenes/a.json", R"({"objects": [{"template": "templates/dir.json"}]})");
       // Makes a directory whose own name ends in .json, so the name alone gives nothing away.
       std::filesystem::create_directories(d.path() / "templates/dir.json");
     },
     "templates/dir.json", "", "not a regular file"},
    {"string_too_long", scene(holder(R"("text": ")" + std::string(kMaxJsonString + 1, 'a') + "\"")), "scenes/a.json",
     "", "a string of 1048577 bytes"},
    {"object_with_too_many_members",
     [](test::TempDir& d) {
       std::string members;
       // The loop includes the limit itself, so it writes k0 to k4096, which is 4097 members
       // against 4096 allowed. The keys differ because repeated keys would collapse into one
       // member.
       for (std::size_t i = 0; i <= kMaxJsonMembers; ++i) members += "\"k" + std::to_string(i) + "\": 0, ";
       d.write("scenes/a.json", "{" + members + "\"objects\": []}");
     },
     "scenes/a.json", "", "an object of more than 4096 members"},
    {"nesting_too_deep", scene(R"({"objects": )" + std::string(300, '[') + std::string(300, ']') + "}"),
     "scenes/a.json", "", "nesting deeper than 256 levels"},
    {"file_too_large", scene(std::string(kMaxJsonBytes + 1, ' ')), "scenes/a.json", "", "bytes, more than the"},
};

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HostileContent, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// What the run refuses when it starts (physics layers, the build list) the project check
// refuses too, so --check-content cannot pass a tree the game will not start.
TEST(HostileProject, ReservedAndDuplicateLayersAndOverlongSceneNamesAreRefused) {
  test::TempDir dir;
  // Three separate mistakes in one file: another name on reserved layer 2, "enemy" at both 1 and
  // 3, and a scene file name of over 300 characters.
  dir.write("project.json", R"({"layers": ["Default", "enemy", "Raycast", "enemy"],
                                "scenes": ["scenes/)" +
                                std::string(300, 'x') + R"(.json"]})");
  Engine engine;
  ContentDatabase db(engine, dir.str());
  ContentErrors errors;
  // A single load has to report all three, so checking must carry on after the first problem.
  EXPECT_FALSE(db.loadProject(errors));
  const std::string text = errors.text();
  EXPECT_NE(text.find("project.json: /layers/2: layer 2 is reserved for \"Ignore Raycast\", found \"Raycast\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("project.json: /layers/3: \"enemy\" already names layer 1"), std::string::npos) << text;
  EXPECT_NE(text.find("project.json: /scenes/0: scene file"), std::string::npos) << text;
}

// A list of 100,000 objects reads in one pass (the depth-limited parser used to rescan the
// list after each object). Not timed: it must simply come back with every object.
TEST(HostileJson, LongListsAndManyMembersParseWhole) {
  // Each element is an object with two members, so the brackets and commas of nested values are
  // part of the scan too.
  std::string text = "[";
  for (int i = 0; i < 100000; ++i) text += (i ? "," : "") + std::string(R"({"at": 1, "key": "A"})");
  text += "]";
  std::string error;
  const std::optional<Json> j = parseJson(text, error);
  // ASSERT, not EXPECT, since the optional is dereferenced next.
  ASSERT_TRUE(j) << error;
  EXPECT_EQ(j->size(), 100000u);
  // Repeated keys keep the last value, as before.
  const std::optional<Json> dup = parseJson(R"({"a": 1, "a": 2})", error);
  ASSERT_TRUE(dup);
  // The second "a" replaces the first and adds no member.
  EXPECT_EQ(dup->size(), 1u);
  EXPECT_EQ((*dup)["a"], 2);
}

}  // namespace
}  // namespace kl
