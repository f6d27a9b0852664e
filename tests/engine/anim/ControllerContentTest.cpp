// The animation types as content authors write them, read by the real content loader.

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

// A shared asset that animation events call with a scene object.
class Beacon : public DataAsset {
 public:
  // Holds the transforms in the order the calls came, without owning them, so the test must read
  // them while their objects are alive.
  std::vector<Transform*> seen;
  void Seen(Transform& t) { seen.push_back(&t); }
  // Makes the operation callable by name, which is how the "method" entry of an event refers to
  // it.
  static void methods(Methods& m) { m("Seen", &Beacon::Seen); }
};

// Takes a controller and a template from JSON to a running object: the files are written, the
// project loaded, the template instantiated, and the shot is played far enough to check the values
// halfway. It covers what the file may leave out as well, such as the mode of the trigger's
// condition.
TEST(AnimContent, ControllerFileDrivesATemplate) {
  test::registerTestTypes();
  test::TempDir dir;
  dir.write("project.json", R"({"layers": [], "tags": [], "scenes": []})");
  // The shape docs/content/anim.md shows.
  dir.write("assets/turret.controller.json", R"({"type": "AnimatorController",
      "parameters": [{"name": "fireTrigger", "type": "trigger"}, {"name": "deadNo", "type": "int"},
                     {"name": "Offset", "type": "float", "default": 0.5}],
      "clips": [{"name": "fire", "length": 0.5, "tracks": [
                   {"path": "Barrel", "property": "position",
                    "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 0, -1]}]},
                   {"path": "", "property": "Fader.color",
                    "keys": [{"time": 0, "value": [1, 1, 1, 1]}, {"time": 0.5, "value": [1, 0, 0, 1]}]}]}],
      "states": [{"name": "Idle"}, {"name": "Fire", "clip": "fire"}, {"name": "Dead1"}],
      "transitions": [
        {"from": "*", "to": "Dead1", "conditions": [{"parameter": "deadNo", "mode": "equals", "threshold": 1}]},
        {"from": "Idle", "to": "Fire", "conditions": [{"parameter": "fireTrigger"}]},
        {"from": "Fire", "to": "Idle", "hasExitTime": true, "exitTime": 1}],
      "defaultState": "Idle"})");
  // The template names the controller by its path in the project. Animator speed 2 doubles the
  // clip's progress, which the expected values further down include.
  dir.write("templates/turret.json", R"({"name": "Turret",
      "components": [{"type": "Animator", "controller": "assets/turret.controller.json", "speed": 2},
                     {"type": "Fader"}, {"type": "ParticleSystem", "startColor": [1, 0, 1, 1], "looping": false}],
      "children": [{"name": "Barrel"}]})");

  Engine engine;
  // Made after the files are in place, and loadProject comes before any template or asset is asked
  // for.
  ContentDatabase db(engine, dir.str());
  ContentErrors errors;
  ASSERT_TRUE(db.loadProject(errors)) << errors.text();
  Template* turret = db.templateAt("templates/turret.json", errors);
  ASSERT_TRUE(turret) << errors.text();
  EXPECT_TRUE(errors.empty()) << errors.text();
  // Assets come back as their base type, so the cast also checks that the "type" entry created the
  // right class.
  auto* controller = dynamic_cast<AnimatorController*>(db.asset("assets/turret.controller.json", errors));
  ASSERT_TRUE(controller);
  EXPECT_TRUE(controller->problems().empty()) << controller->problems()[0];

  GameObject& a = engine.scene().instantiate(*turret);
  Animator* anim = a.getComponent<Animator>();
  ASSERT_TRUE(anim);
  // Read before any frame has run, so the parameter must hold the default from the file as soon as
  // the template is instantiated.
  EXPECT_FLOAT_EQ(anim->getFloat("Offset"), 0.5f) << "defaults come from the file";
  EXPECT_EQ(a.getComponent<ParticleSystem>()->startColor, (Color{1, 0, 1, 1}));
  engine.frame(0.1f);
  anim->setTrigger("fireTrigger");
  // Enters Fire at time 0. The next frame adds 0.1 x 2 = 0.2 s, which is 0.4 of the 0.5 s clip:
  // the barrel is at -0.4 and green has dropped from 1 to 0.6.
  engine.frame(0.1f);
  engine.frame(0.1f);  // 0.2 s into the shot at speed 2
  EXPECT_EQ(anim->currentState(), "Fire");
  EXPECT_NEAR(a.find("Barrel")->transform().localPosition().z, -0.4f, 1e-5f);
  EXPECT_NEAR(a.getComponent<test::Fader>()->color.g, 0.6f, 1e-5f);
  // The shot is still playing, so it is the "*" transition that leaves Fire here, without waiting
  // for the exit time.
  anim->setInteger("deadNo", 1);
  engine.frame(0.1f);
  EXPECT_EQ(anim->currentState(), "Dead1");
}

// Clip events may call a data asset's operation with an object found from the animator's
// object; one whose object is missing is reported once and does nothing.
TEST(AnimContent, EventsCallDataAssetsWithObjectsOfTheAnimatedTemplate) {
  test::registerTestTypes();
  // Registered before the project is loaded, since the asset file names its class by this string.
  TypeRegistry::instance().asset<Beacon>("Beacon");
  test::TempDir dir;
  dir.write("project.json", R"({"layers": [], "tags": [], "scenes": []})");
  dir.write("assets/beacon.json", R"({"type": "Beacon"})");
  // Three events share one time and method and differ in the object passed: a child, the
  // animator's own object as the empty path, and a name that does not exist.
  dir.write("assets/pulse.controller.json", R"({"type": "AnimatorController",
      "clips": [{"name": "pulse", "length": 1, "events": [
        {"time": 0.5, "call": {"asset": "assets/beacon.json", "method": "Seen", "args": [{"object": "Tip"}]}},
        {"time": 0.5, "call": {"asset": "assets/beacon.json", "method": "Seen", "args": [{"object": ""}]}},
        {"time": 0.5, "call": {"asset": "assets/beacon.json", "method": "Seen", "args": [{"object": "Nope"}]}}]}],
      "states": [{"name": "Pulse", "clip": "pulse", "loop": true}]})");
  dir.write("templates/unit.json", R"({"name": "Unit",
      "components": [{"type": "Animator", "controller": "assets/pulse.controller.json"}],
      "children": [{"name": "Tip"}]})");
  Engine engine;
  ContentDatabase db(engine, dir.str());
  ContentErrors errors;
  ASSERT_TRUE(db.loadProject(errors)) << errors.text();
  Template* unit = db.templateAt("templates/unit.json", errors);
  ASSERT_TRUE(unit) << errors.text();
  // The database hands out the same instance that the events call, or the list checked at the end
  // would stay empty.
  auto* beacon = dynamic_cast<Beacon*>(db.asset("assets/beacon.json", errors));
  ASSERT_TRUE(beacon);
  DiagnosticCapture diagnostics;
  diagnostics.setQuiet(true);
  GameObject& a = engine.scene().instantiate(*unit);
  // Six frames make 0.6 s, past the events at 0.5 and short of the loop's end, so each event comes
  // up once.
  for (int i = 0; i < 6; ++i) engine.frame(0.1f);
  EXPECT_EQ(beacon->seen, (std::vector<Transform*>{&a.find("Tip")->transform(), &a.transform()}));
  ASSERT_EQ(diagnostics.lines().size(), 1u);
  EXPECT_NE(diagnostics.lines()[0].find("no object \"Nope\""), std::string::npos) << diagnostics.lines()[0];
}

}  // namespace
}  // namespace kl
