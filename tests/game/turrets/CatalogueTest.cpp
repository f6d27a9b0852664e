/*
 * Checks how the turret catalogue and the record of owned skins stay in step, using small
 * catalogues built in code. Each test fills the prefab list through the fixture, then calls
 * SetTBLenght to shape the ownership list to match it. Only then does it buy, select and look up
 * skins. Templates are told apart by root name, such as "t1" for a base look and "t1s1" for a
 * skin, so a wrong lookup shows up as a wrong name.
 */
#include "engine/core/Log.h"
#include "game/turrets/TurretBought.h"
#include "game/turrets/TurretPrefabs.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

namespace {

using game::test::GameWorld;

// A catalogue of `skins[i]` skins per turret, with distinct templates for every appearance.
struct Catalogue {
  // Declared first so it is destroyed last: the templates below are built on roots living in its
  // prototype scene.
  GameWorld w;
  std::vector<std::unique_ptr<kl::Template>> templates;
  std::vector<std::unique_ptr<kl::Material>> materials;
  TurretPrefabs prefabs;
  TurretBought bought;

  explicit Catalogue(std::vector<int> skins) {
    prefabs.turretB = &bought;
    for (std::size_t t = 0; t < skins.size(); ++t) {
      TurretPrefabs::PrefabsClass r;
      r.id = static_cast<int>(t);
      r.prefab = make("t" + std::to_string(t));
      for (int s = 0; s < skins[t]; ++s) {
        TurretPrefabs::TurretExtras e;
        e.id = s;
        e.turretSkinPrefab = make("t" + std::to_string(t) + "s" + std::to_string(s));
        materials.push_back(std::make_unique<kl::Material>());
        // The raw pointer survives growth of the vector, which moves the owning pointers and not
        // the materials. The list runs on across turrets: with skins {2, 2}, skin 1 of turret 1 is
        // entry 3.
        e.turretSkinMat = materials.back().get();
        e.diamondPrice = 10 * (s + 1);
        r.turretX.push_back(e);
      }
      prefabs.turretPrefabs.push_back(r);
    }
  }
  kl::Template* make(const std::string& name) {
    templates.push_back(w.makeTemplate(name, [](kl::GameObject&) {}));
    return templates.back().get();
  }
  // Looks up by turret number alone, so the answer follows the selected skin, while a TurretKey
  // names the look outright. The result is dereferenced unchecked, so pass only ids in the
  // catalogue.
  std::string prefabName(int t) { return prefabs.GetPrefab(t)->root()->name(); }
};

TEST(Catalogue, AFreshListOwnsOnlyTheBaseLooks) {
  Catalogue c({2, 0, 3});
  c.prefabs.SetTBLenght();
  ASSERT_EQ(c.bought.turretBought.size(), 3u);
  for (std::size_t t = 0; t < 3; ++t) {
    EXPECT_EQ(c.bought.turretBought[t].id, static_cast<int>(t));
    EXPECT_EQ(c.bought.turretBought[t].selectedSkinID, -1);
    for (const auto& e : c.bought.turretBought[t].turretX) EXPECT_FALSE(e.isBought);
    EXPECT_EQ(c.prefabName(static_cast<int>(t)), "t" + std::to_string(t));
    EXPECT_EQ(c.prefabs.GetMaterial(static_cast<int>(t)), nullptr);
  }
  EXPECT_EQ(c.bought.turretBought[2].turretX.size(), 3u);
  EXPECT_EQ(c.bought.turretBought[2].turretX[2].id, 2);
  EXPECT_EQ(c.bought.turretPrefabs.get(), &c.prefabs);
}

TEST(Catalogue, KeysBaseLooksBuyingAndSelecting) {
  Catalogue c({2, 2});
  c.prefabs.SetTBLenght();
  // Skin -1 stands for the base look, which counts as owned without a purchase.
  EXPECT_TRUE(c.bought.CheckTurret({1, -1}));
  EXPECT_EQ(c.prefabs.GetPrefab(TurretKey(1, -1))->root()->name(), "t1");
  EXPECT_EQ(c.prefabs.GetMaterial(TurretKey(1, -1)), nullptr);
  EXPECT_FALSE(c.bought.CheckTurret({1, 1}));
  c.bought.SetSelectedID({1, 1});  // not owned: nothing changes
  EXPECT_EQ(c.bought.GetSelectedID(1), -1);
  c.bought.BuyTurret({1, 1});
  EXPECT_TRUE(c.bought.CheckTurret({1, 1}));
  // Buying also selects: no SetSelectedID call came in between.
  EXPECT_EQ(c.bought.GetSelectedID(1), 1);
  EXPECT_EQ(c.prefabName(1), "t1s1");
  EXPECT_EQ(c.prefabs.GetMaterial(1), c.materials[3].get());
  c.bought.SetSelectedID({1, -1});
  EXPECT_EQ(c.prefabName(1), "t1");
  // Fractions are truncated toward zero: (1.9, 1.7) is turret 1, skin 1.
  EXPECT_EQ(c.prefabs.GetPrefab(TurretKey(1.9f, 1.7f))->root()->name(), "t1s1");
  EXPECT_EQ(c.prefabs.GetDiamondPriceOfTurret({0, 1}), 20);
  // A negative fraction is still the base look, never skin 0.
  c.bought.SetSelectedID({1, -0.5f});
  EXPECT_EQ(c.bought.GetSelectedID(1), -1);
}

TEST(Catalogue, ReshapingKeepsWhatWasOwned) {
  Catalogue c({2, 3, 2});
  c.prefabs.SetTBLenght();
  c.bought.BuyTurret({0, 1});
  c.bought.BuyTurret({1, 2});
  c.bought.BuyTurret({2, 0});
  // The catalogue grows by a turret, turret 0 gains a skin, turret 1 loses one.
  Catalogue grown({3, 2, 2, 1});
  // The old ownership goes in before SetTBLenght, which must fit it to the new shape instead of
  // starting afresh.
  grown.bought.turretBought = c.bought.turretBought;
  grown.prefabs.SetTBLenght();
  const auto& b = grown.bought.turretBought;
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].selectedSkinID, 1);
  ASSERT_EQ(b[0].turretX.size(), 3u);
  EXPECT_TRUE(b[0].turretX[1].isBought);
  EXPECT_FALSE(b[0].turretX[2].isBought);
  EXPECT_EQ(b[0].turretX[2].id, 2);
  EXPECT_EQ(b[1].turretX.size(), 2u);
  EXPECT_EQ(b[1].selectedSkinID, 2);     // kept as it was, though that skin is gone...
  EXPECT_EQ(grown.prefabName(1), "t1");  // ...so the lookups fall back to the base look
  EXPECT_TRUE(b[2].turretX[0].isBought);
  EXPECT_EQ(b[3].selectedSkinID, -1);
  EXPECT_EQ(b[3].id, 3);
  Catalogue empty({});
  empty.bought.turretBought = c.bought.turretBought;
  empty.prefabs.SetTBLenght();
  EXPECT_TRUE(empty.bought.turretBought.empty());
}

TEST(Catalogue, TheLookupTableIsBuiltOnceFromBaseTemplates) {
  Catalogue c({1, 1});
  c.prefabs.SetTBLenght();
  c.bought.BuyTurret({0, 0});
  const auto& table = c.prefabs.GetLookupTable();
  ASSERT_EQ(table.size(), 2u);
  // Skin 0 is bought and selected by now, yet the table still gives the base template.
  EXPECT_EQ(table.at(0)->root()->name(), "t0");
  // Shrinking the catalogue after the first call shows that the table is kept, not rebuilt.
  c.prefabs.turretPrefabs.pop_back();
  EXPECT_EQ(c.prefabs.GetLookupTable().size(), 2u);
}

TEST(Catalogue, OutOfRangeIdsAreReportedNotRead) {
  Catalogue c({1});
  c.prefabs.SetTBLenght();
  // Must exist before the bad lookups so that it catches their reports.
  kl::DiagnosticCapture diags;
  EXPECT_EQ(c.prefabs.GetPrefab(TurretKey(5, -1)), nullptr);
  EXPECT_EQ(c.prefabs.GetPrefab(TurretKey(0, 4)), nullptr);
  EXPECT_FALSE(c.bought.CheckTurret({3, 0}));
  EXPECT_EQ(c.bought.GetSelectedID(9), -1);
  EXPECT_GE(diags.lines().size(), 3u);
}

}  // namespace
