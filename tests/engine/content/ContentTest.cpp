/*
 * Writes small content trees of JSON files to a temporary directory and loads them through the
 * content database. The first tests check what is built: objects with their components, references
 * resolved by path, calls bound to methods, and assets shared between users. A table of broken
 * scenes then checks that each mistake is reported with its file and its place in the JSON. The
 * last test checks a whole tree without building a scene from it.
 */
#include "engine/content/ContentDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "tests/engine/content/Fixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

using test::Holder;
using test::Tank;

// A layer's number is its position in this list, and the empty names hold places. "enemy" is the
// ninth entry, so it is layer 8.
const char* kProject = R"({"layers": ["Default", "", "Ignore Raycast", "", "", "", "", "", "enemy"],
                            "tags": ["enemy"], "scenes": ["scenes/a.json"]})";

// A content tree with an engine and room for one database. The database is created in scene() and
// not in the constructor, so a test can first write the templates and assets its scene refers to.
struct Content {
  test::TempDir dir;
  Engine engine;
  std::unique_ptr<ContentDatabase> db;
  ContentErrors errors;

  // The Holder and Tank types have to be registered before any file that names them is read.
  Content() {
    test::registerFixtureTypes();
    dir.write("project.json", kProject);
    dir.write("assets/tank.json", R"({"type": "Tank", "worldLevels": [3, 1, 0], "label": "t"})");
  }
  // Writes the text as the project's one listed scene, opens a new database on the tree and builds
  // the scene. Problems of the project and of the scene end up in the same errors list. The result
  // is null if the scene could not be built, so callers check it before use.
  std::unique_ptr<Scene> scene(const std::string& text) {
    dir.write("scenes/a.json", text);
    db = std::make_unique<ContentDatabase>(engine, dir.str());
    db->loadProject(errors);
    return db->buildScene("scenes/a.json", 0, errors);
  }
};

TEST(Content, BuildsObjectsComponentsReferencesAndCalls) {
  Content c;
  // "Head" is looked up from the template's own root, so the template can be used under any name
  // and anywhere in a scene.
  c.dir.write("templates/enemy.json", R"({"name": "Enemy", "tag": "enemy", "layer": "enemy",
      "components": [{"type": "Holder", "speed": 2, "target": "Head"}],
      "children": [{"name": "Head", "position": [0, 1, 0]}]})");
  // References such as "HUD/Coins" are paths from the scene root, through the names of the
  // children. Boss is made from the template, and its entry changes the template's Holder and,
  // under overrides, a child found by path.
  auto s = c.scene(R"({"objects": [
      {"name": "HUD", "children": [{"name": "Coins", "components": [{"type": "Holder", "text": "12"}]}]},
      {"name": "Ctrl", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
       "components": [{"type": "Holder", "count": 4, "tint": "#ff000080", "peer": "HUD/Coins",
                       "asset": "assets/tank.json", "prefab": "templates/enemy.json", "stats": {"health": 7},
                       "onPress": [{"target": "HUD/Coins", "component": "Holder", "method": "SetCount", "args": [9]},
                                   {"target": "HUD", "component": "GameObject", "method": "SetActive", "args": [false]}]}]},
      {"template": "templates/enemy.json", "name": "Boss", "position": [5, 0, 0],
       "components": [{"type": "Holder", "speed": 9}], "overrides": {"Head": {"scale": [3, 3, 3]}}}
  ]})");
  ASSERT_TRUE(s) << c.errors.text();
  GameObject* ctrl = s->find("Ctrl");
  Holder* h = ctrl->getComponent<Holder>();
  EXPECT_EQ(h->count, 4);
  EXPECT_EQ(h->stats.health, 7);
  EXPECT_FLOAT_EQ(h->stats.speed, 1.5f);  // untouched fields keep their defaults
  // The last two digits of the tint, 80 in hexadecimal, are the alpha: 128 of 255.
  EXPECT_NEAR(h->tint.a, 128 / 255.f, 1e-6);
  // The path names an object, but the field is for a Holder, so the reference leads to that
  // object's component.
  EXPECT_EQ(h->peer.get(), s->find("HUD/Coins")->getComponent<Holder>());
  ASSERT_TRUE(h->asset);
  EXPECT_EQ(h->asset->worldLevels, (std::vector<int>{3, 1, 0}));
  // A turn of 90 degrees about Y takes the forward axis from +Z to +X.
  EXPECT_NEAR(ctrl->transform().forward().x, 1, 1e-5);
  // A single number as scale applies to all three axes.
  EXPECT_EQ(ctrl->transform().localScale(), Vec3(2));

  GameObject* boss = s->find("Boss");
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->tag(), "enemy");
  EXPECT_EQ(boss->layer(), 8);
  Holder* bh = boss->getComponent<Holder>();
  // The entry's Holder is laid over the one from the template, so 9 replaces the template's 2
  // while target keeps its value.
  EXPECT_FLOAT_EQ(bh->speed, 9);
  EXPECT_EQ(bh->target.get(), boss->find("Head"));  // the template's inner reference, redirected
  EXPECT_EQ(boss->find("Head")->transform().localScale(), Vec3(3));

  // Calls are invoked against the resolved targets.
  invokeAll(h->onPress);
  // HUD has been switched off by the second call, and find() still reaches its child.
  EXPECT_EQ(s->find("HUD/Coins")->getComponent<Holder>()->count, 9);
  EXPECT_FALSE(s->find("HUD")->activeSelf());
}

// A call may name a data asset instead of a target object, and pass a scene object: found
// from the scene root, or from a template's root (and then redirected in every copy).
TEST(Content, CallsOnDataAssetsAndObjectArguments) {
  Content c;
  // "." stands for the object that carries the component, so the second call goes to the Holder of
  // Unit itself.
  c.dir.write("templates/unit.json", R"({"name": "Unit", "children": [{"name": "Head"}],
      "components": [{"type": "Holder", "onPress": [
          {"asset": "assets/tank.json", "method": "Mark", "args": [{"object": "Head"}]},
          {"target": ".", "component": "Holder", "method": "Face", "args": [{"object": "Head"}]}]}]})");
  // Here the object arguments are paths from the scene root. Both B and the template have a
  // "Head", so a path resolved from the wrong root would show up in the checks below.
  auto s = c.scene(R"({"objects": [
      {"name": "B", "children": [{"name": "Head"}]},
      {"name": "A", "components": [{"type": "Holder", "prefab": "templates/unit.json", "onPress": [
          {"asset": "assets/tank.json", "method": "Mark", "args": [{"object": "B"}]},
          {"target": "A", "component": "Holder", "method": "Face", "args": [{"object": "B/Head"}]}]}]}]})");
  ASSERT_TRUE(s) << c.errors.text();
  Holder* h = s->find("A")->getComponent<Holder>();
  invokeAll(h->onPress);
  // The database returns the same Tank that the call marked, as assets are shared and not loaded
  // anew for each use.
  Tank* tank = dynamic_cast<Tank*>(c.db->asset("assets/tank.json", c.errors));
  ASSERT_TRUE(tank);
  EXPECT_EQ(tank->marked.get(), s->find("B"));
  EXPECT_EQ(h->faced, &s->find("B/Head")->transform());

  // Only ownership moves to the engine. The objects stay where they are, so h can still be used,
  // while s is null from here on.
  c.engine.setScene(std::move(s));
  GameObject& copy = c.engine.scene().instantiate(*h->prefab, Vec3(0), Quat(1, 0, 0, 0));
  Holder* ch = copy.getComponent<Holder>();
  // The copy's calls mark the shared tank, replacing B, but pass the copy's own Head and not the
  // one in the template.
  invokeAll(ch->onPress);
  EXPECT_EQ(tank->marked.get(), copy.find("Head"));
  EXPECT_EQ(ch->faced, &copy.find("Head")->transform());
  // An argument that is gone: the call does nothing.
  ch->faced = nullptr;
  // No engine frame runs between the removal and the calls, so they meet an argument whose object
  // has just gone. faced was cleared beforehand and would be set again if Face ran with a
  // transform.
  c.engine.scene().removeNow(*copy.find("Head"));
  invokeAll(ch->onPress);
  EXPECT_EQ(ch->faced, nullptr);
}

TEST(Content, AssetsAreSharedAndCopiesComeFromPrototypes) {
  Content c;
  c.dir.write("templates/enemy.json",
              R"({"name": "Enemy", "components": [{"type": "Holder", "asset": "assets/tank.json"}]})");
  // The asset is named twice, once by the scene's object and once inside the template, to see
  // whether both paths lead to one instance.
  auto s = c.scene(R"({"objects": [{"name": "A", "components": [{"type": "Holder", "asset": "assets/tank.json",
                                                              "prefab": "templates/enemy.json"}]}]})");
  ASSERT_TRUE(s) << c.errors.text();
  Holder* h = s->find("A")->getComponent<Holder>();
  c.engine.setScene(std::move(s));
  GameObject& copy = c.engine.scene().instantiate(*h->prefab, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
  // Compares addresses, not contents: the copy made from the template refers to the very asset
  // that the scene's object uses.
  EXPECT_EQ(copy.getComponent<Holder>()->asset.get(), h->asset.get());
  EXPECT_TRUE(copy.getComponent<Holder>()->isActiveAndEnabled());
  EXPECT_GT(h->asset->instanceId(), 0);
}

// One broken scene and the error it has to cause. The file and the place must match exactly, and
// the message need only contain the given text. The file is the one that holds the mistake, which
// may be a template or an asset that the scene refers to. An empty place means that the error
// concerns the file as a whole.
struct BadCase {
  const char* name;
  const char* scene;
  const char* file;
  const char* where;
  const char* message;  // a part of the message
};

// GoogleTest finds this by the argument's type and uses it to show a case by name. Without it, the
// struct would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ContentErrorsTest : public ::testing::TestWithParam<BadCase> {};

// Runs once for each entry of kBadCases. The extra files are the same for all of them, and a scene
// brings in the one it needs by naming it.
TEST_P(ContentErrorsTest, ReportsFileAndJsonPath) {
  const BadCase& bad = GetParam();
  Content c;
  c.dir.write("templates/broken.json", R"({"name": "B", "components": [{"type": "Holder", "speed": "fast"}]})");
  // Health is an integer field, so the fraction in 1.5 is the mistake here.
  c.dir.write("assets/wrong.json", R"({"type": "Tank", "stats": {"health": 1.5}})");
  c.dir.write("templates/ok.json", R"({"name": "Ok", "children": [{"name": "Head"}]})");
  // 300 arrays inside each other, closed correctly, so that the depth is the only thing wrong with
  // the text.
  c.dir.write("assets/deep.json", std::string(300, '[') + std::string(300, ']'));
  auto s = c.scene(bad.scene);
  // A scene with a mistake in it is not returned half built.
  EXPECT_FALSE(s);
  // One matching entry is enough, because a mistake may bring further errors with it.
  bool found = false;
  for (const ContentError& e : c.errors.all())
    found = found || (e.file == bad.file && e.where == bad.where && e.message.find(bad.message) != std::string::npos);
  EXPECT_TRUE(found) << "expected " << bad.file << ": " << bad.where << ": ..." << bad.message << "\ngot:\n"
                     << c.errors.text();
}

// Places are written as JSON paths with indices from 0, so "/objects/1/components/0/peer" is the
// first component of the second object. The syntax case has no path, as the text cannot be parsed,
// and gives the line instead: the missing value is on the second line. A mistake in a referenced
// file is reported under that file, while a path that leaves the content tree is reported where
// the scene names it.
const BadCase kBadCases[] = {
    {"syntax", "{\"objects\": [\n  {\"name\": }\n]}", "scenes/a.json", "", "line 2"},
    {"not_a_scene", R"({"things": []})", "scenes/a.json", "/objects", "a scene file is"},
    {"unknown_type", R"({"objects": [{"components": [{"type": "Nope"}]}]})", "scenes/a.json",
     "/objects/0/components/0/type", "unknown component type \"Nope\""},
    {"unknown_field", R"({"objects": [{"components": [{"type": "Holder", "sped": 1}]}]})", "scenes/a.json",
     "/objects/0/components/0/sped", "unknown field \"sped\" of Holder"},
    {"wrong_type", R"({"objects": [{"components": [{"type": "Holder", "speed": "x"}]}]})", "scenes/a.json",
     "/objects/0/components/0/speed", "expected a number, found a string"},
    {"int_range", R"({"objects": [{"components": [{"type": "Holder", "count": 99999999999}]}]})", "scenes/a.json",
     "/objects/0/components/0/count", "out of range"},
    {"nested_record", R"({"objects": [{"components": [{"type": "Holder", "stats": {"levels": [1, "2"]}}]}]})",
     "scenes/a.json", "/objects/0/components/0/stats/levels/1", "expected an integer"},
    {"dangling_ref", R"({"objects": [{"components": [{"type": "Holder", "target": "Missing/Child"}]}]})",
     "scenes/a.json", "/objects/0/components/0/target", "no object \"Missing/Child\""},
    {"ref_without_component", R"({"objects": [{"name": "X"}, {"components": [{"type": "Holder", "peer": "X"}]}]})",
     "scenes/a.json", "/objects/1/components/0/peer", "has no Holder"},
    {"missing_asset", R"({"objects": [{"components": [{"type": "Holder", "asset": "assets/none.json"}]}]})",
     "assets/none.json", "", "file not found"},
    {"asset_error", R"({"objects": [{"components": [{"type": "Holder", "asset": "assets/wrong.json"}]}]})",
     "assets/wrong.json", "/stats/health", "expected an integer"},
    {"too_deep", R"({"objects": [{"components": [{"type": "Holder", "asset": "assets/deep.json"}]}]})",
     "assets/deep.json", "", "nesting deeper"},
    {"missing_template", R"({"objects": [{"template": "templates/none.json"}]})", "templates/none.json", "",
     "file not found"},
    {"template_error", R"({"objects": [{"template": "templates/broken.json"}]})", "templates/broken.json",
     "/components/0/speed", "expected a number"},
    {"outside_tree", R"({"objects": [{"template": "../secret.json"}]})", "scenes/a.json", "/objects/0/template",
     "not a path inside the content tree"},
    {"unknown_method", R"({"objects": [{"name": "A", "components": [{"type": "Holder",
       "onPress": [{"target": "A", "component": "Holder", "method": "Explode"}]}]}]})",
     "scenes/a.json", "/objects/0/components/0/onPress/0/method", "no bindable method \"Explode\""},
    {"wrong_arg", R"({"objects": [{"name": "A", "components": [{"type": "Holder",
       "onPress": [{"target": "A", "component": "Holder", "method": "SetCount", "args": ["many"]}]}]}]})",
     "scenes/a.json", "/objects/0/components/0/onPress/0/args/0", "wrong kind of argument"},
    {"asset_call_unknown_method", R"({"objects": [{"components": [{"type": "Holder",
       "onPress": [{"asset": "assets/tank.json", "method": "Explode"}]}]}]})",
     "scenes/a.json", "/objects/0/components/0/onPress/0/method", "Tank has no bindable method \"Explode\""},
    {"asset_call_with_target", R"({"objects": [{"components": [{"type": "Holder",
       "onPress": [{"asset": "assets/tank.json", "target": "A", "method": "Mark", "args": [{"object": "A"}]}]}]}]})",
     "scenes/a.json", "/objects/0/components/0/onPress/0/target", "names no target object"},
    {"object_arg_missing", R"({"objects": [{"name": "A", "components": [{"type": "Holder",
       "onPress": [{"target": "A", "component": "Holder", "method": "Face", "args": [{"object": "Nope"}]}]}]}]})",
     "scenes/a.json", "/objects/0/components/0/onPress/0/args/0", "no object \"Nope\""},
    {"object_arg_not_given", R"({"objects": [{"components": [{"type": "Holder",
       "onPress": [{"asset": "assets/tank.json", "method": "Mark"}]}]}]})",
     "scenes/a.json", "/objects/0/components/0/onPress/0/args", "needs an object argument"},
    {"object_arg_for_a_number", R"({"objects": [{"name": "A", "components": [{"type": "Holder",
       "onPress": [{"target": "A", "component": "Holder", "method": "SetCount", "args": [{"object": "A"}]}]}]}]})",
     "scenes/a.json", "/objects/0/components/0/onPress/0/args/0", "wrong kind of argument"},
    {"bad_object_arg", R"({"objects": [{"name": "A", "components": [{"type": "Holder",
       "onPress": [{"target": "A", "component": "Holder", "method": "Face", "args": [{"objekt": "A"}]}]}]}]})",
     "scenes/a.json", "/objects/0/components/0/onPress/0/args/0", "{\"object\": path}"},
    {"undeclared_tag", R"({"objects": [{"tag": "boss"}]})", "scenes/a.json", "/objects/0/tag", "not declared"},
    {"undeclared_layer", R"({"objects": [{"layer": "water"}]})", "scenes/a.json", "/objects/0/layer", "not declared"},
    {"unknown_object_key", R"({"objects": [{"nmae": "A"}]})", "scenes/a.json", "/objects/0/nmae", "unknown member"},
    {"bad_vector", R"({"objects": [{"position": [1, 2]}]})", "scenes/a.json", "/objects/0/position", "[x, y, z]"},
    {"bad_override", R"({"objects": [{"template": "templates/ok.json", "overrides": {"Nope": {}}}]})", "scenes/a.json",
     "/objects/0/overrides/Nope", "no object \"Nope\""},
};

// Turns each case's name into part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and no repeated names, so new cases must keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, ContentErrorsTest, ::testing::ValuesIn(kBadCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Puts a mistake into the project file, a template and an asset and expects all three in one run,
// so the check has to go on after the first error.
TEST(Content, CheckAllReportsEveryBrokenFileAndTheBuildList) {
  Content c;
  // Replaces the project file that Content wrote. The second scene in the list is never created.
  c.dir.write("project.json", R"({"layers": [], "scenes": ["scenes/a.json", "scenes/gone.json"]})");
  c.dir.write("scenes/a.json", R"({"objects": []})");
  // No scene uses this template or the asset below, so they are found only if the check goes
  // through the tree by itself.
  c.dir.write("templates/t.json", R"({"components": [{"type": "Holder", "count": true}]})");
  c.dir.write("assets/x.json", R"({"type": "Nothing"})");
  // Opened directly, since c.scene() would overwrite scenes/a.json and build that one scene.
  ContentDatabase db(c.engine, c.dir.str());
  db.checkAll(c.errors);
  const std::string text = c.errors.text();
  // A missing scene is charged to the project file that lists it, at its index 1 in the list.
  EXPECT_NE(text.find("project.json: /scenes/1: scene file \"scenes/gone.json\" not found"), std::string::npos) << text;
  EXPECT_NE(text.find("templates/t.json: /components/0/count"), std::string::npos) << text;
  EXPECT_NE(text.find("assets/x.json: /type: unknown data asset type"), std::string::npos) << text;
}

}  // namespace
}  // namespace kl
