/*
 * Checks how layer names turn into indices and bit masks, how faulty name lists are reported, and
 * which physics types and fields reflection exposes. The layer tests start from one valid list of
 * 32 names, and the faulty lists are made by spoiling a copy of it. Diagnostics are captured
 * around the calls, so a test can count the reports as well as check the result.
 */
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <functional>

namespace kl {
namespace {

std::vector<std::string> projectLayers() {
  // Slots left unnamed stay empty strings; looking up an empty name must give -1, not the first
  // such slot.
  std::vector<std::string> names(32);
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[5] = "UI";
  names[8] = "enemy";
  names[9] = "map";
  return names;
}

TEST(Layers, NamesIndicesAndMasks) {
  PhysicsLayers layers;
  DiagnosticCapture diagnostics;
  EXPECT_TRUE(layers.setNames(projectLayers()));
  EXPECT_EQ(layers.indexOf("enemy"), 8);
  EXPECT_EQ(layers.indexOf("Water"), -1);  // a built-in name the project dropped
  EXPECT_EQ(layers.indexOf(""), -1);
  EXPECT_EQ(layers.name(9), "map");
  EXPECT_EQ(layers.name(40), "");
  EXPECT_EQ(layers.mask({"enemy", "map"}), (1u << 8) | (1u << 9));
  EXPECT_EQ(PhysicsLayers::kDefaultRaycast & (1u << 2), 0u);
  EXPECT_TRUE(diagnostics.lines().empty());
  EXPECT_EQ(layers.mask({"enemy", "ghost"}), 1u << 8);  // unknown names add nothing
  EXPECT_EQ(diagnostics.lines().size(), 1u);
}

TEST(Layers, BadNameListsAreReported) {
  const struct {
    const char* what;
    std::function<void(std::vector<std::string>&)> spoil;
    // Number of diagnostics expected; setNames must return true exactly when this is 0.
    int reports;
  } cases[] = {
      {"layer 2 renamed", [](auto& n) { n[2] = "Stuff"; }, 1},
      {"layer 2 left empty", [](auto& n) { n[2] = ""; }, 0},
      {"a name twice", [](auto& n) { n[10] = "enemy"; }, 1},
      {"33 names", [](auto& n) { n.push_back("extra"); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names = projectLayers();
    c.spoil(names);
    // Fresh layers for each case, so names set by an earlier case cannot satisfy the lookups
    // below.
    PhysicsLayers layers;
    DiagnosticCapture diagnostics;
    EXPECT_EQ(layers.setNames(names, "content/project.json: layers"), c.reports == 0);
    ASSERT_EQ(int(diagnostics.lines().size()), c.reports);
    if (c.reports) {
      EXPECT_NE(diagnostics.lines()[0].find("content/project.json: layers"), std::string::npos);
    }
    EXPECT_EQ(layers.indexOf("Ignore Raycast"), 2);  // always reserved
    // In the duplicate case "enemy" sits in slots 8 and 10, and the lower one must win.
    EXPECT_EQ(layers.indexOf("enemy"), 8);           // the rest still applies
  }
}

TEST(PhysicsTypes, RegisteredWithAuthoredFields) {
  registerPhysicsTypes();
  for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "Rigidbody"})
    EXPECT_NE(TypeRegistry::instance().findComponent(name), nullptr) << name;
  SphereCollider sphere;
  std::vector<std::string> fields;
  forEachField(sphere, [&](const char* n, void*, const FieldType&) { fields.push_back(n); });
  // The comparison covers order too, so reordering the registered fields fails here even if none
  // is missing.
  EXPECT_EQ(fields, (std::vector<std::string>{"isTrigger", "center", "radius"}));
}

}  // namespace
}  // namespace kl
