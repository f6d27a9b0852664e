// The turret store's rules on a small menu scene made in code: the cards a catalogue gives, the
// selection and its marker, the preview's level and ring, buying with gems, the statistics
// texts and the fade-out of the interface without touch.

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/PointerEvents.h"
#include "game/menu/TurretStore.h"
#include "game/turrets/TurretAI.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::test::GameWorld;

// A menu scene with a catalogue of `skins[t]` skins per turret kind (skin s of any kind costs
// 5 * (s + 1) gems and has its own material), a card template, a display base with its ring,
// the store's panels and a profile holding `gems`.
struct Store {
  GameWorld w{0};
  std::vector<std::unique_ptr<kl::Template>> templates;
  std::vector<std::unique_ptr<kl::Material>> materials;
  std::vector<std::unique_ptr<kl::Sprite>> sprites;
  TurretPrefabs prefabs;
  TurretBought bought;
  kl::AudioMixer mixer;
  World world0;
  Worlds worlds;
  SaveLoad* profile = nullptr;
  kl::GameObject* base = nullptr;
  kl::GameObject* ring = nullptr;
  kl::Label* level = nullptr;
  kl::Button* buy = nullptr;
  kl::GameObject* confirm = nullptr;
  kl::GameObject* gemButton = nullptr;
  kl::GameObject* detail = nullptr;
  kl::Image* detailSprite = nullptr;
  kl::Label* dps = nullptr;
  kl::Label* range = nullptr;
  std::vector<kl::CanvasGroup*> groups;
  TurretStore* store = nullptr;

  explicit Store(std::vector<int> skins, int gems = 0) {
    prefabs.turretB = &bought;
    for (std::size_t t = 0; t < skins.size(); ++t) {
      TurretPrefabs::PrefabsClass r;
      r.id = static_cast<int>(t);
      const std::string name = "t" + std::to_string(t);
      r.prefab = turret(name, {4.f + t, 5.f + t, 6.f + t});
      r.turretSprite = sprite(name);
      for (int s = 0; s < skins[t]; ++s) {
        TurretPrefabs::TurretExtras e;
        e.id = s;
        e.turretSkinPrefab = turret(name + "s" + std::to_string(s), {4.f + t, 5.f + t, 6.f + t});
        e.turretSkinSprite = sprite(name + "s" + std::to_string(s));
        materials.push_back(std::make_unique<kl::Material>());
        e.turretSkinMat = materials.back().get();
        e.diamondPrice = 5 * (s + 1);
        r.turretX.push_back(e);
      }
      prefabs.turretPrefabs.push_back(r);
    }
    prefabs.SetTBLenght();  // as the menu does when it starts

    kl::Scene& sc = w.scene();
    for (const char* g : {"effects", "music", "weapons"}) mixer.groups.push_back({g, "", 0.f});
    mixer.loaded();
    world0.worldLevels = {0};
    worlds.worldsArray.push_back(&world0);
    w.prefs->setInt("diamond", gems);
    kl::GameObject& menu = sc.createObject("Menu");
    menu.setActive(false);
    profile = &menu.addComponent<SaveLoad>();
    profile->mainMixer = &mixer;
    profile->worlds = &worlds;
    menu.setActive(true);

    base = &sc.createObject("Base");
    base->transform().setPosition({10, 0, 4});
    auto& box = base->addComponent<kl::BoxCollider>();
    box.size = {3, 0.6f, 3};
    box.center = {0, 0.3f, 0};
    ring = &sc.createObject("Ring", base);
    level = &sc.createObject("Level").addComponent<kl::Label>();
    buy = &sc.createObject("Buy").addComponent<kl::Button>();
    confirm = &sc.createObject("Confirm");
    confirm->setActive(false);
    gemButton = &sc.createObject("GemButton", confirm);
    gemButton->addComponent<kl::Button>();
    sc.createObject("Icon", gemButton);
    sc.createObject("Price", gemButton).addComponent<kl::Label>();
    detail = &sc.createObject("Detail");
    detail->setActive(false);
    detailSprite = &sc.createObject("Picture", detail).addComponent<kl::Image>();
    dps = &sc.createObject("Dps", detail).addComponent<kl::Label>();
    range = &sc.createObject("Range", detail).addComponent<kl::Label>();
    for (int i = 0; i < 2; ++i) groups.push_back(&sc.createObject("Fading").addComponent<kl::CanvasGroup>());

    kl::GameObject& o = sc.createObject("Cards");
    o.setActive(false);
    store = &o.addComponent<TurretStore>();
    store->turretPrefabs = &prefabs;
    store->cardPrefab = cardTemplate();
    store->turretBase = *base;
    store->levelTXT = level;
    store->buyButton = buy;
    store->buyConfirmPanel = *confirm;
    store->diamondButton = *gemButton;
    store->saveLoad = profile;
    store->turretDetailPanel = *detail;
    store->turretSpriteDetail = detailSprite;
    store->dps = dps;
    store->range = range;
    for (kl::CanvasGroup* g : groups) store->hideOnBush.push_back(g);
    o.setActive(true);
    w.frames(1);
  }

  // A turret template of the catalogue's shape: Head (TurretAI, range sphere) > Body (mesh).
  kl::Template* turret(const std::string& name, std::vector<float> ranges) {
    templates.push_back(w.makeTemplate(name, [&](kl::GameObject& root) {
      kl::GameObject& head = root.scene().createObject("Head", &root);
      head.addComponent<kl::SphereCollider>().isTrigger = true;
      auto& ai = head.addComponent<TurretAI>();
      ai.attackRange = ranges;
      root.scene().createObject("Body", &head).addComponent<kl::MeshRenderer>();
    }));
    return templates.back().get();
  }
  kl::Sprite* sprite(const std::string& name) {
    sprites.push_back(std::make_unique<kl::Sprite>());
    sprites.back()->setPath(name);
    return sprites.back().get();
  }
  // Frame, Marker, Picture, Button (button and pointer events), Price.
  kl::Template* cardTemplate() {
    templates.push_back(w.makeTemplate("Card", [](kl::GameObject& root) {
      kl::Scene& s = root.scene();
      auto& card = root.addComponent<CardCs>();
      s.createObject("Frame", &root);
      s.createObject("Marker", &root).setActive(false);
      card.image = &s.createObject("Picture", &root).addComponent<kl::Image>();
      kl::GameObject& b = s.createObject("Button", &root);
      b.addComponent<kl::Button>();
      b.addComponent<kl::PointerEvents>();
      card.txtPrice = &s.createObject("Price", &root).addComponent<kl::Label>();
    }));
    return templates.back().get();
  }

  CardCs& card(float t, float s) {
    CardCs* c = store->card({t, s});
    EXPECT_NE(c, nullptr) << t << "/" << s;
    return *c;
  }
  // The keys of the cards whose marker shows.
  std::vector<std::pair<int, int>> marked() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& [key, c] : store->cards)
      if (c->marker()->activeSelf()) out.push_back(key);
    return out;
  }
  // A click on a card's button, as a player makes it.
  void click(float t, float s) {
    card(t, s).buttonHolder()->getComponent<kl::Button>()->click();
    w.frames(1);
  }
  std::string previewName() const {
    kl::GameObject* p = store->currentTurret.get();
    return p ? p->name() : "none";
  }
  float ringScale() const { return ring->transform().localScale().x; }
};

TEST(Store, OneCardPerKeyInCatalogueOrderBaseLooksOwned) {
  Store s({2, 0});
  std::vector<std::string> pictures, prices;
  for (std::size_t i = 0; i < s.store->transform().childCount(); ++i) {
    CardCs* c = s.store->gameObject().child(i)->getComponent<CardCs>();
    pictures.push_back(c->image->sprite->path());
    prices.push_back(c->txtPrice->text);
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"t0", "t0s0", "t0s1", "t1"}));
  EXPECT_EQ(prices, (std::vector<std::string>{"Owned", "5", "10", "Owned"}));
  EXPECT_EQ(s.store->cards.size(), 4u);
  EXPECT_EQ(&s.card(0, 1).gameObject(), s.store->gameObject().child(2));
  EXPECT_FALSE(s.buy->interactable);  // nothing chosen yet
  EXPECT_TRUE(s.marked().empty());

  // A skin owned before the store opens reads "Owned"; a larger catalogue gives more cards.
  Store t({1, 3, 1});
  t.bought.BuyTurret({1, 2});
  t.store->SetAllTurrets();
  t.w.frames(1);
  EXPECT_EQ(t.store->cards.size(), 8u);
  EXPECT_EQ(t.store->transform().childCount(), 8u);  // built again: the earlier cards are gone
  EXPECT_EQ(t.card(1, 2).txtPrice->text, "Owned");
  EXPECT_EQ(t.card(1, 1).txtPrice->text, "10");
}

TEST(Store, SelectingACardShowsItsPreviewAndSelectsOwnedLooksForBattle) {
  Store s({2, 1});
  s.bought.BuyTurret({0, 1});
  s.bought.SetSelectedID({0, -1});
  struct Step {
    float t, sk;
    const char* preview;
    int battleLook0, battleLook1;  // GetSelectedID of turret 0 and 1 afterwards
    bool buyable;
  } steps[] = {
      {0, 1, "t0s1", 1, -1, false},  // an owned skin: the battle look
      {0, 0, "t0s0", 1, -1, true},   // not owned: shown, the battle look stays
      {0, -1, "t0", -1, -1, false},  // the base card: back to the base look
      {1, 0, "t1s0", -1, -1, true},  // another kind's unowned skin
      {1, -1, "t1", -1, -1, false},
  };
  for (const Step& st : steps) {
    s.click(st.t, st.sk);
    EXPECT_EQ(s.previewName(), st.preview);
    EXPECT_EQ(s.marked(), (std::vector<std::pair<int, int>>{{int(st.t), int(st.sk)}}));
    EXPECT_EQ(s.bought.GetSelectedID(0), st.battleLook0) << st.preview;
    EXPECT_EQ(s.bought.GetSelectedID(1), st.battleLook1) << st.preview;
    EXPECT_EQ(s.buy->interactable, st.buyable) << st.preview;
    EXPECT_EQ(s.store->currentTurretID, TurretKey(st.t, st.sk));
  }
  // Exactly one preview stands on the top of the display base's collider, as its child, with
  // the skin's material on its mesh.
  s.click(0, 0);
  EXPECT_EQ(s.base->transform().childCount(), 2u);  // the ring and the preview
  kl::GameObject* p = s.store->currentTurret.get();
  EXPECT_EQ(p->parent(), s.base);
  EXPECT_NEAR(p->transform().position().y, 0.6f, 1e-5f);
  EXPECT_NEAR(p->transform().position().x, 10.f, 1e-5f);
  EXPECT_EQ(p->child(0)->child(0)->getComponent<kl::MeshRenderer>()->material.get(), s.materials[0].get());
}

TEST(Store, ClickingTheSelectedCardAgainChangesNothing) {
  Store s({2});
  s.click(0, 1);
  s.store->SetLevel(true);
  kl::GameObject* before = s.store->currentTurret.get();
  s.click(0, 1);
  EXPECT_EQ(s.store->currentTurret.get(), before);
  EXPECT_EQ(s.store->trrtLevel, 1);
  EXPECT_EQ(s.level->text, "2");
  EXPECT_EQ(s.marked(), (std::vector<std::pair<int, int>>{{0, 1}}));
  // Another card: a new preview at level 1 and the old one gone.
  s.click(0, 0);
  EXPECT_EQ(s.store->trrtLevel, 0);
  EXPECT_EQ(s.level->text, "1");
  EXPECT_EQ(s.base->transform().childCount(), 2u);
}

TEST(Store, LevelButtonsStepThePreviewAndItsRangeRing) {
  Store s({0, 0});
  s.click(1, -1);  // ranges 5, 6, 7
  EXPECT_FLOAT_EQ(s.ringScale(), 10);
  TurretAI* ai = s.store->currentTurret->child(0)->getComponent<TurretAI>();
  auto* sphere = ai->gameObject().getComponent<kl::SphereCollider>();
  struct Step {
    bool up;
    const char* shown;
    float ring;
  } steps[] = {{true, "2", 12}, {true, "3", 14}, {true, "3", 14}, {false, "2", 12}, {false, "1", 10}, {false, "1", 10}};
  for (const Step& st : steps) {
    s.store->SetLevel(st.up);
    EXPECT_EQ(s.level->text, st.shown);
    EXPECT_EQ(ai->turretLevel + 1, std::stoi(st.shown));
    EXPECT_FLOAT_EQ(s.ringScale(), st.ring) << st.shown;
    EXPECT_FLOAT_EQ(sphere->radius, st.ring / 2) << "the turret's own range follows";
    EXPECT_EQ(s.ring->transform().localScale(), kl::Vec3(st.ring));
  }
  // Without a preview the buttons only step the number.
  s.store->ResetTurrets();
  EXPECT_FLOAT_EQ(s.ringScale(), 0);
  s.store->SetLevel(true);
  EXPECT_EQ(s.level->text, "2");
  EXPECT_FLOAT_EQ(s.ringScale(), 0);
}

TEST(Store, ResetTurretsClearsThePreviewAndMarkerButKeepsTheKey) {
  Store s({2});
  s.click(0, 0);
  s.store->SetLevel(true);
  s.store->ResetTurrets();
  s.w.frames(1);
  EXPECT_EQ(s.store->currentTurret.get(), nullptr);
  EXPECT_EQ(s.base->transform().childCount(), 1u);
  EXPECT_TRUE(s.marked().empty());
  EXPECT_EQ(s.level->text, "1");
  EXPECT_EQ(s.store->currentTurretID, TurretKey(0, 0));
  EXPECT_TRUE(s.buy->interactable);
  // The same card shows its preview again.
  s.click(0, 0);
  EXPECT_EQ(s.previewName(), "t0s0");
}

TEST(Store, BuyingPaysThePriceOnlyWhenTheGemsReach) {
  struct Case {
    int gems;
    float skin;  // price 5 * (skin + 1)
    bool gemButtonOn, bought;
    int gemsAfter;
  } cases[] = {
      {7, 0, true, true, 2},    // enough
      {5, 0, true, true, 0},    // exactly enough
      {4, 0, false, false, 4},  // one short
      {0, 1, false, false, 0}, {25, 1, true, true, 15},
  };
  for (const Case& c : cases) {
    Store s({2}, c.gems);
    auto& picture = s.confirm->scene().createObject("Picture", s.confirm).addComponent<kl::Image>();
    s.store->buyConfirmSprite = &picture;
    s.click(0, c.skin);
    kl::LogCapture log;
    s.store->BuyButtonClicked();
    EXPECT_TRUE(s.confirm->activeSelf());
    EXPECT_EQ(picture.sprite->path(), c.skin ? "t0s1" : "t0s0");  // the skin on offer
    EXPECT_EQ(s.gemButton->child(1)->getComponent<kl::Label>()->text, std::to_string(int(5 * (c.skin + 1))));
    EXPECT_EQ(s.gemButton->getComponent<kl::Button>()->interactable, c.gemButtonOn) << c.gems;
    s.store->Buy();  // reached even when the gem button is off
    EXPECT_FALSE(s.confirm->activeSelf());
    EXPECT_EQ(s.profile->Diamond(), c.gemsAfter);
    EXPECT_EQ(s.w.prefs->getInt("diamond", -1), c.gemsAfter) << "saved at once";
    EXPECT_EQ(s.bought.CheckTurret({0, c.skin}), c.bought);
    EXPECT_EQ(s.bought.GetSelectedID(0), c.bought ? int(c.skin) : -1);
    EXPECT_EQ(s.buy->interactable, !c.bought);
    EXPECT_EQ(s.card(0, c.skin).txtPrice->text, c.bought ? "Owned" : std::to_string(int(5 * (c.skin + 1))));
    std::vector<std::string> expected{"trying to buy :(0.0, " + std::string(c.skin ? "1.0" : "0.0") + ")"};
    if (!c.bought) expected.push_back("Not enough diamond");
    EXPECT_EQ(log.lines(), expected);
    if (!c.bought) {
      EXPECT_EQ(log.entries().back().kind, kl::LogKind::Error);
    }
  }
}

TEST(Store, TheGemButtonFollowsTheSkinOnShowAndNothingIsPaidTwice) {
  Store s({2}, 7);
  s.click(0, 1);  // 10 gems: too dear
  s.store->BuyButtonClicked();
  EXPECT_FALSE(s.gemButton->getComponent<kl::Button>()->interactable);
  s.store->BackToStoreBtn();
  EXPECT_FALSE(s.confirm->activeSelf());
  EXPECT_EQ(s.profile->Diamond(), 7);
  s.click(0, 0);  // 5 gems
  s.store->BuyButtonClicked();
  EXPECT_TRUE(s.gemButton->getComponent<kl::Button>()->interactable);
  s.store->Buy();
  EXPECT_EQ(s.profile->Diamond(), 2);
  // Owned now: a second Buy, or one for a base look, takes nothing.
  s.store->Buy();
  s.click(0, -1);
  s.store->Buy();
  EXPECT_EQ(s.profile->Diamond(), 2);
}

TEST(Store, StatisticsShowDamagePerSecondAndRangeOfTheBaseTemplate) {
  EXPECT_EQ(TurretStore::dpsText({10, 20, 45}, {1, 0.5f, 1.5f}), "10.00\n40.00\n30.00");
  EXPECT_EQ(TurretStore::rangeText({5, 5.5f, 6.25f}), "5.0\n5.5\n6.2");
  // Authoring errors show a dash instead of reading past an array or dividing by zero.
  EXPECT_EQ(TurretStore::dpsText({10, 20}, {1, 0, 2}), "10.00\n-\n-");
  EXPECT_EQ(TurretStore::rangeText({}), "-\n-\n-");

  Store s({2, 0});
  // A skin's card shows its kind's base picture and the base template's numbers.
  s.store->PopUpDetails({0, 1});
  EXPECT_TRUE(s.detail->activeSelf());
  EXPECT_EQ(s.detailSprite->sprite->path(), "t0");
  EXPECT_EQ(s.range->text, "4.0\n5.0\n6.0");
  EXPECT_EQ(s.dps->text, "10.00\n18.75\n33.33");  // TurretAI's defaults: 10, 15, 20 per 1, 0.8, 0.6 s
  s.store->PopUpDetails({1, -1});
  EXPECT_EQ(s.detailSprite->sprite->path(), "t1");
  EXPECT_EQ(s.range->text, "5.0\n6.0\n7.0");
  // Pressing a card's button shows it, the pointer leaving hides it.
  auto* events = s.card(0, 0).buttonHolder()->getComponent<kl::PointerEvents>();
  s.store->HidePopUp();
  events->notifyPressed();
  EXPECT_TRUE(s.detail->activeSelf());
  events->notifyLeft();
  EXPECT_FALSE(s.detail->activeSelf());
}

TEST(Store, TheInterfaceFadesAfterTwoAndAHalfSecondsWithoutTouch) {
  // Frames of 1/8 s (exact in binary); alpha after each span of frames, pointer held or not.
  struct Step {
    int frames;
    bool held;
    float alpha;
    bool hidden;
  } steps[] = {
      {19, false, 1, false},                           // 2.375 s
      {4, false, 0.625f, false},                       // 2.875 s: fading
      {5, false, 0, true},                             // 3.5 s: gone
      {10, false, 0, true},                            // stays gone
      {1, true, 1, false},                             // a touch: back at once
      {16, true, 1, false},                            // held for two seconds
      {20, false, 1, false},                           // released: 2.5 s, not yet fading
      {2, false, 0.75f, false},  {1, true, 1, false},  // a touch while fading
      {24, false, 0.5f, false},                        // 3.0 s again
  };
  Store s({1});
  kl::Input& in = s.w.engine.input();
  s.store->timeSinceLastClick = 0;
  int n = 0;
  for (const Step& st : steps) {
    in.pointerHeld = st.held;
    s.w.frames(st.frames, 0.125f);
    n += st.frames;
    for (kl::CanvasGroup* g : s.groups) EXPECT_NEAR(g->alpha, st.alpha, 1e-3f) << "after frame " << n;
    EXPECT_EQ(s.store->isHidden, st.hidden) << "after frame " << n;
  }
  // The lock keeps everything opaque.
  s.store->SetVisibility(true);
  in.pointerHeld = false;
  s.w.frames(40, 0.125f);
  for (kl::CanvasGroup* g : s.groups) EXPECT_EQ(g->alpha, 1);
  s.store->SetVisibility(false);
  s.w.frames(40, 0.125f);
  for (kl::CanvasGroup* g : s.groups) EXPECT_EQ(g->alpha, 0);
  // Reopening the store starts opaque.
  s.store->gameObject().setActive(false);
  s.store->gameObject().setActive(true);
  for (kl::CanvasGroup* g : s.groups) EXPECT_EQ(g->alpha, 1);
  EXPECT_FALSE(s.store->isHidden);
}

}  // namespace
