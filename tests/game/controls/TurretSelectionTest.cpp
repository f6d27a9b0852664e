// The build menu's buttons (TurretSelection) and what a button builds (buttonCont.CreateTurret):
// one button per turret kind in turret-id order, each with the selected look's picture and build
// price, and a press that builds that look on the selected spot for that price.

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Sprite.h"
#include "game/turrets/TurretSelection.h"
#include "tests/game/controls/HudFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::test::Hud;

struct BuildMenu : Hud {
  TurretPrefabs cat;
  TurretBought owned;
  std::vector<std::unique_ptr<kl::Template>> templates;
  std::vector<std::unique_ptr<kl::Sprite>> sprites;
  std::vector<std::unique_ptr<kl::Material>> materials;
  std::unique_ptr<kl::Template> button;
  kl::Material* baseLook = nullptr;
  kl::GameObject* buttons = nullptr;

  // A turret template: root / head (TurretAI with the price) / mesh (the renderer a skin recolours).
  kl::Template* turretTemplate(const std::string& name, int price) {
    templates.push_back(w.makeTemplate(name, [&](kl::GameObject& root) {
      kl::GameObject& head = w.prototypes.createObject("head", &root);
      head.addComponent<TurretAI>().price = price;
      w.prototypes.createObject("mesh", &head).addComponent<kl::MeshRenderer>().material = baseLook;
    }));
    return templates.back().get();
  }
  kl::Sprite* sprite() { return sprites.emplace_back(std::make_unique<kl::Sprite>(4, 4)).get(); }
  kl::Material* material() { return materials.emplace_back(std::make_unique<kl::Material>()).get(); }

  // Four kinds priced 100, 110, 120, 130; kind 1 wears a bought skin priced 180 with its own
  // picture and material, kind 3 a bought skin priced 90 without a material.
  BuildMenu() {
    baseLook = material();
    cat.turretB = &owned;
    for (int t = 0; t < 4; ++t) {
      TurretPrefabs::PrefabsClass r;
      r.id = t;
      r.prefab = turretTemplate("kind" + std::to_string(t), 100 + 10 * t);
      r.turretSprite = sprite();
      TurretPrefabs::TurretExtras skin;
      skin.turretSkinPrefab = turretTemplate("kind" + std::to_string(t) + " skin", t == 1 ? 180 : 90);
      skin.turretSkinSprite = sprite();
      skin.turretSkinMat = t == 3 ? nullptr : material();
      r.turretX.push_back(skin);
      cat.turretPrefabs.push_back(r);
    }
    cat.SetTBLenght();
    owned.BuyTurret(TurretKey(1, 0));
    owned.BuyTurret(TurretKey(3, 0));
    hud->turretPrefabs = &cat;
    button = w.makeTemplate("button", [&](kl::GameObject& b) {
      b.addComponent<kl::Image>();
      b.addComponent<kl::Button>();
      w.prototypes.createObject("picture", &w.prototypes.createObject("holder", &b)).addComponent<kl::Image>();
      w.prototypes.createObject("price", &b).addComponent<kl::Label>();
    });
    buttons = &w.scene().createObject("buttons", buildMenu);
    TurretSelection& sel = buttons->addComponent<TurretSelection>();
    sel.turretButton = button.get();
    sel.turretPrefabs = &cat;
    // The buttons are made when the menu first shows.
    hud->CreativeModeOnOff(true);
    hud->CreativeModeOnOff(false);
    w.frames(1);
  }
  kl::GameObject& buttonFor(int id) { return *buttons->child(static_cast<std::size_t>(id)); }
  void press(int id) { buttonFor(id).getComponent<kl::Button>()->click(); }
  kl::GameObject* built(kl::GameObject& spot) { return spot.transform().childCount() > 1 ? spot.child(1) : nullptr; }
};

TEST(TurretSelection, OneButtonPerKindInOrderWithTheSelectedLooksPictureAndPrice) {
  BuildMenu m;
  ASSERT_EQ(m.buttons->transform().childCount(), 4u);
  const char* prices[] = {"100", "180", "120", "90"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("button " + std::to_string(i));
    kl::GameObject& b = m.buttonFor(i);
    const kl::Sprite* expected = i == 1 || i == 3 ? m.cat.turretPrefabs[i].turretX[0].turretSkinSprite.get()
                                                  : m.cat.turretPrefabs[i].turretSprite.get();
    EXPECT_EQ(b.child(0)->child(0)->getComponent<kl::Image>()->sprite.get(), expected);
    EXPECT_EQ(b.child(1)->getComponent<kl::Label>()->text, prices[i]);
  }
}

TEST(TurretSelection, AButtonBuildsItsLookOnTheSelectedSpotForItsPrice) {
  BuildMenu m;
  m.stats->currentCoin = 1000;
  // The skinned kind: built from the skin's template, in the skin's material, for 180.
  m.tapWorld(m.spotA->transform().position());
  ASSERT_TRUE(m.buildMenu->activeSelf());
  m.press(1);
  EXPECT_EQ(m.stats->currentCoin, 820);
  ASSERT_NE(m.built(*m.spotA), nullptr);
  EXPECT_EQ(m.built(*m.spotA)->name(), "kind1 skin");
  EXPECT_EQ(m.built(*m.spotA)->child(0)->child(0)->getComponent<kl::MeshRenderer>()->material.get(),
            m.cat.turretPrefabs[1].turretX[0].turretSkinMat.get());
  EXPECT_FALSE(m.buildMenu->activeSelf());
  // A skin without a material keeps its template's own.
  m.tapWorld(m.spotB->transform().position());
  m.press(3);
  EXPECT_EQ(m.stats->currentCoin, 730);
  ASSERT_NE(m.built(*m.spotB), nullptr);
  EXPECT_EQ(m.built(*m.spotB)->name(), "kind3 skin");
  EXPECT_EQ(m.built(*m.spotB)->child(0)->child(0)->getComponent<kl::MeshRenderer>()->material.get(), m.baseLook);
  // A base look on a new spot; then too few coins for anything: nothing built, the menu closes.
  kl::GameObject& spotC = m.spot(kl::Vec3(0, 1, 5));
  m.w.frames(1);
  m.tapWorld(spotC.transform().position());
  m.press(0);
  EXPECT_EQ(m.stats->currentCoin, 630);
  ASSERT_NE(m.built(spotC), nullptr);
  EXPECT_EQ(m.built(spotC)->name(), "kind0");
  kl::GameObject& spotD = m.spot(kl::Vec3(0, 1, -5));
  m.w.frames(1);
  m.stats->currentCoin = 99;
  m.tapWorld(spotD.transform().position());
  ASSERT_TRUE(m.buildMenu->activeSelf());
  m.press(0);
  EXPECT_EQ(m.stats->currentCoin, 99);
  EXPECT_EQ(m.built(spotD), nullptr);
  EXPECT_FALSE(m.buildMenu->activeSelf());
}

}  // namespace
