// The shipped turret content: the catalogue and its templates in the shape the build menu, the
// build spot and the store rely on, skins that change only colours, statistics that make every
// level and every kind worth building, the projectiles and effects, the ownership asset of a
// fresh install, and the build spot with its upgrade/sell menu. Loaded through the real loader.

#include "engine/anim/Animator.h"
#include "engine/anim/LineRenderer.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/battle/Prefabs.h"
#include "game/turrets/BombCs.h"
#include "game/turrets/BulletCs.h"
#include "game/turrets/DestroyEffect.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "game/turrets/TurretBought.h"
#include "game/turrets/TurretPrefabs.h"
#include "tests/game/scene/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using Attack = TurretAI::TurretAttackType;

class TurretContent : public ::testing::Test {
 protected:
  kl::test::TempDir dir;
  kl::test::HeadlessGame game{dir.str()};
  void SetUp() override { ASSERT_TRUE(game.start(1)) << game.problems; }
  TurretPrefabs& catalogue() { return game.asset<TurretPrefabs>("assets/turretPrefabs.json"); }
  kl::GameObject& templateRoot(const std::string& path) {
    kl::ContentErrors errors;
    kl::Template* t = game.content.templateAt(path, errors);
    if (!t || !t->root()) throw std::runtime_error("no template " + path);
    return *t->root();
  }
};

TurretAI& turretOf(kl::GameObject& root) {
  kl::GameObject* head = root.child(0);
  TurretAI* ai = head ? head->getComponent<TurretAI>() : nullptr;
  if (!ai) throw std::runtime_error(root.name() + ": no TurretAI on the first child");
  return *ai;
}

// Same objects, names (below the root), placement, meshes and components: only colours and
// materials may differ.
void expectSameShape(kl::GameObject& a, kl::GameObject& b, const std::string& where) {
  EXPECT_EQ(a.transform().localPosition(), b.transform().localPosition()) << where;
  EXPECT_EQ(a.transform().localRotation(), b.transform().localRotation()) << where;
  EXPECT_EQ(a.transform().localScale(), b.transform().localScale()) << where;
  ASSERT_EQ(a.components().size(), b.components().size()) << where;
  for (std::size_t i = 0; i < a.components().size(); ++i)
    EXPECT_EQ(a.components()[i]->typeName(), b.components()[i]->typeName()) << where;
  auto* ma = a.getComponent<kl::MeshRenderer>();
  auto* mb = b.getComponent<kl::MeshRenderer>();
  if (ma && mb) {
    EXPECT_EQ(ma->mesh, mb->mesh) << where;
  }
  ASSERT_EQ(a.transform().childCount(), b.transform().childCount()) << where;
  for (std::size_t i = 0; i < a.transform().childCount(); ++i) {
    EXPECT_EQ(a.child(i)->name(), b.child(i)->name()) << where;
    expectSameShape(*a.child(i), *b.child(i), where + "/" + a.child(i)->name());
  }
}

void expectWeaponSound(kl::Template* t, const std::string& clip, bool loops, const std::string& what) {
  ASSERT_TRUE(t && t->root()) << what;
  auto* s = t->root()->getComponent<kl::AudioSource>();
  ASSERT_TRUE(s && s->clip && s->mixer) << what;
  EXPECT_EQ(s->clip->path(), clip) << what;
  EXPECT_EQ(s->group, "weapons") << what;  // muted with "weaponSfx" when a level ends or pauses
  EXPECT_EQ(s->loop, loops) << what;
  EXPECT_EQ(s->playOnAwake, !loops) << what;  // the beam's hum is started by the turret
}

// A short-lived effect: particles, and a removal of its own.
void expectEffect(kl::Template* t, float maxSeconds, const std::string& what) {
  ASSERT_TRUE(t && t->root()) << what;
  EXPECT_NE(t->root()->getComponentInChildren<kl::ParticleSystem>(true), nullptr) << what;
  auto* d = t->root()->getComponent<DestroyEffect>();
  ASSERT_NE(d, nullptr) << what;
  EXPECT_GT(d->timeToDestroy, 0.f) << what;
  EXPECT_LE(d->timeToDestroy, maxSeconds) << what;
}

TEST_F(TurretContent, TheCatalogueHasFourKindsInTheTemplateShapeWithTwoSkinsEach) {
  struct Kind {
    const char* name;
    Attack attack;
    std::size_t muzzles;
    bool allAtOnce;
    int price;
  };
  const Kind kinds[] = {{"gun", Attack::Basic, 1, true, 100},
                        {"twin", Attack::Basic, 2, false, 150},
                        {"laser", Attack::LaserBeam, 1, true, 200},
                        {"mortar", Attack::Bomber, 1, true, 180}};
  TurretPrefabs& c = catalogue();
  ASSERT_EQ(c.turretPrefabs.size(), 4u);
  ASSERT_EQ(c.GetLookupTable().size(), 4u);
  const int rangeLayer = game.content.project().layer("turretRange");
  for (int id = 0; id < 4; ++id) {
    const Kind& k = kinds[id];
    const TurretPrefabs::PrefabsClass& rec = c.turretPrefabs[static_cast<std::size_t>(id)];
    const std::string what = k.name;
    EXPECT_EQ(rec.id, id) << what;
    ASSERT_TRUE(rec.prefab && rec.prefab->root()) << what;
    EXPECT_EQ(rec.prefab->path(), std::string("templates/turrets/") + k.name + ".json") << what;
    EXPECT_EQ(rec.turretSprite->path(), std::string("sprites/turret_") + k.name + ".png") << what;
    kl::GameObject& base = *rec.prefab->root();
    TurretAI& ai = turretOf(base);
    EXPECT_EQ(ai.turretType, k.attack) << what;
    EXPECT_EQ(ai.price, k.price) << what;
    EXPECT_EQ(ai.turretLevel, 0) << what;
    EXPECT_EQ(ai.firePositions.size(), k.muzzles) << what;
    for (const auto& m : ai.firePositions) EXPECT_TRUE(m) << what;
    if (k.muzzles > 1) {
      EXPECT_EQ(ai.allAtOnce, k.allAtOnce) << what;
    }
    // The range sphere: a trigger on the turret's own object, on the range layer.
    auto* sphere = ai.gameObject().getComponent<kl::SphereCollider>();
    ASSERT_NE(sphere, nullptr) << what;
    EXPECT_TRUE(sphere->isTrigger) << what;
    EXPECT_EQ(ai.gameObject().layer(), rangeLayer) << what;
    EXPECT_EQ(ai.gameObject().transform().localScale(), kl::Vec3(1)) << what;  // the radius is the range
    // The mesh that takes a skin's material.
    ASSERT_NE(base.child(0)->child(0), nullptr) << what;
    auto* body = base.child(0)->child(0)->getComponent<kl::MeshRenderer>();
    ASSERT_TRUE(body && body->material) << what;
    EXPECT_EQ(body->material->path(), std::string("materials/turrets/") + k.name + ".json") << what;

    ASSERT_EQ(rec.turretX.size(), 2u) << what;
    EXPECT_EQ(c.GetLenghtOfSkins(id), 2) << what;
    int lastGems = 0;
    for (int s = 0; s < 2; ++s) {
      const auto& skin = rec.turretX[static_cast<std::size_t>(s)];
      const std::string sw = what + " skin " + std::to_string(s);
      const std::string stem = std::string(k.name) + "_skin" + std::to_string(s);
      EXPECT_EQ(skin.id, s) << sw;
      ASSERT_TRUE(skin.turretSkinPrefab && skin.turretSkinPrefab->root()) << sw;
      EXPECT_EQ(skin.turretSkinSprite->path(), "sprites/turret_" + stem + ".png") << sw;
      ASSERT_TRUE(skin.turretSkinMat) << sw;
      EXPECT_EQ(skin.turretSkinMat->path(), "materials/turrets/" + stem + ".json") << sw;
      EXPECT_GT(skin.diamondPrice, lastGems) << sw;  // the second skin costs more
      lastGems = skin.diamondPrice;
      kl::GameObject& look = *skin.turretSkinPrefab->root();
      expectSameShape(base, look, sw);
      // The skin's own template already wears the material the build menu puts on it, in
      // another colour than the base.
      auto* skinBody = look.child(0)->child(0)->getComponent<kl::MeshRenderer>();
      ASSERT_TRUE(skinBody && skinBody->material) << sw;
      EXPECT_EQ(skinBody->material.get(), skin.turretSkinMat.get()) << sw;
      EXPECT_NE(skin.turretSkinMat->color, body->material->color) << sw;
      // The statistics are the base turret's.
      TurretAI& sai = turretOf(look);
      EXPECT_EQ(sai.price, ai.price) << sw;
      EXPECT_EQ(sai.damage, ai.damage) << sw;
      EXPECT_EQ(sai.attackRange, ai.attackRange) << sw;
      EXPECT_EQ(sai.timeBetweenAttacks, ai.timeBetweenAttacks) << sw;
    }
  }
}

TEST_F(TurretContent, EveryLevelIsWorthItsPriceAndEveryKindHasAJob) {
  TurretPrefabs& c = catalogue();
  std::vector<TurretAI*> ai;
  for (int id = 0; id < 4; ++id) ai.push_back(&turretOf(*c.GetPrefab(id)->root()));
  for (TurretAI* t : ai) {
    const std::string what = t->gameObject().parent()->name();
    ASSERT_EQ(t->damage.size(), 3u) << what;
    ASSERT_EQ(t->attackRange.size(), 3u) << what;
    ASSERT_EQ(t->timeBetweenAttacks.size(), 3u) << what;
    float lastDps = 0;
    for (std::size_t l = 0; l < 3; ++l) {
      const float dps = t->damage[l] / t->timeBetweenAttacks[l];
      if (l > 0) {
        // A level-up costs three quarters of the build price: it must add at least half of
        // what a second turret of level 0 would, and range besides.
        EXPECT_GT(dps - lastDps, 0.5f * (t->damage[0] / t->timeBetweenAttacks[0])) << what << " level " << l;
        EXPECT_GT(t->attackRange[l], t->attackRange[l - 1]) << what << " level " << l;
        EXPECT_LE(t->timeBetweenAttacks[l], t->timeBetweenAttacks[l - 1]) << what << " level " << l;
      }
      lastDps = dps;
    }
    // One row per enemy kind at most; bonuses and maluses stay within reason.
    std::set<EnemyType> kinds;
    for (const auto& row : t->bonusdmgs) {
      EXPECT_TRUE(kinds.insert(row.enemyType).second) << what;
      EXPECT_GE(row.percentDamage, -60) << what;
      EXPECT_LE(row.percentDamage, 60) << what;
    }
  }
  // Damage per second and per coin at level 0 against each kind: who is best, who worst.
  auto value = [&](int id, EnemyType e) {
    const TurretAI& t = *ai[static_cast<std::size_t>(id)];
    const auto& table = ai[static_cast<std::size_t>(id)]->GetBonusDamageDict();
    const auto it = table.find(e);
    const float bonus = it == table.end() ? 0.f : static_cast<float>(it->second);
    return t.damage[0] * (1 + bonus / 100) / t.timeBetweenAttacks[0] / static_cast<float>(t.price);
  };
  auto best = [&](EnemyType e) {
    int b = 0;
    for (int id = 1; id < 4; ++id)
      if (value(id, e) > value(b, e)) b = id;
    return b;
  };
  auto worst = [&](EnemyType e) {
    int w = 0;
    for (int id = 1; id < 4; ++id)
      if (value(id, e) < value(w, e)) w = id;
    return w;
  };
  // The quick gun tracks riders, the twin shreds walkers, the laser cuts shields and monsters;
  // the mortar, whose bombs catch groups, is the worst against fast riders.
  EXPECT_EQ(best(EnemyType::riding), 0);
  EXPECT_EQ(best(EnemyType::walking), 1);
  EXPECT_EQ(best(EnemyType::shieldedWalking), 2);
  EXPECT_EQ(best(EnemyType::shieldedRiding), 2);
  EXPECT_EQ(best(EnemyType::monster), 2);
  EXPECT_EQ(worst(EnemyType::riding), 3);
  EXPECT_EQ(worst(EnemyType::shieldedRiding), 3);
  // The mortar's bonus is highest against walking groups.
  for (int id = 0; id < 3; ++id)
    EXPECT_GT(ai[3]->GetBonusDamageDict().at(EnemyType::walking),
              ai[static_cast<std::size_t>(id)]->GetBonusDamageDict().count(EnemyType::walking)
                  ? ai[static_cast<std::size_t>(id)]->GetBonusDamageDict().at(EnemyType::walking)
                  : 0);
}

TEST_F(TurretContent, ProjectilesBeamsEffectsAndSoundsAreWired) {
  TurretPrefabs& c = catalogue();
  const int enemyLayerBit = 1 << game.content.project().layer("enemy");
  // Gun and twin: homing bullets with a tracer; the shot sound.
  for (int id : {0, 1}) {
    TurretAI& t = turretOf(*c.GetPrefab(id)->root());
    ASSERT_TRUE(t.bulletOrBombPrefab && t.bulletOrBombPrefab->root());
    auto* bullet = t.bulletOrBombPrefab->root()->getComponent<BulletCs>();
    ASSERT_NE(bullet, nullptr);
    EXPECT_GT(bullet->speed, 15.f);  // faster than any rider by far
    EXPECT_NE(t.bulletOrBombPrefab->root()->getComponentInChildren<kl::MeshRenderer>(true), nullptr);
    EXPECT_NE(t.bulletOrBombPrefab->root()->getComponentInChildren<kl::ParticleSystem>(true), nullptr);
    expectWeaponSound(t.attackSfx.get(), "sounds/shot.wav", false, "shot");
    EXPECT_TRUE(t.gameObject().getComponent<kl::Animator>());  // recoil on "fireTrigger"
  }
  // Laser: a red beam and a sparkle inside the template, both hidden until it fires; a loop.
  {
    TurretAI& t = turretOf(*c.GetPrefab(2)->root());
    EXPECT_FALSE(t.bulletOrBombPrefab);
    ASSERT_TRUE(t.laserLine && t.sparkleFx);
    EXPECT_FALSE(t.laserLine->gameObject().activeSelf());
    EXPECT_FALSE(t.sparkleFx->activeSelf());
    EXPECT_TRUE(t.laserLine->useWorldSpace);
    EXPECT_GT(t.laserLine->color.r, 0.9f);
    EXPECT_LT(t.laserLine->color.g, 0.3f);
    EXPECT_GT(t.laserLine->glowWidth, 2.f * t.laserLine->width) << "the beam glows";
    EXPECT_LT(t.laserLine->glowColor.a, 1.f);
    EXPECT_EQ(t.laserLine->gameObject().parent(), &t.gameObject());
    EXPECT_NE(t.sparkleFx->getComponentInChildren<kl::ParticleSystem>(true), nullptr);
    expectWeaponSound(t.attackSfx.get(), "sounds/laser_hum.wav", true, "hum");
    // The beam starts at a glowing tip.
    auto* tip = t.firePositions[0]->getComponent<kl::MeshRenderer>();
    ASSERT_TRUE(tip && tip->material);
    EXPECT_GT(tip->material->emission.r + tip->material->emission.g + tip->material->emission.b, 0.5f);
  }
  // Mortar: bombs that catch enemies only, with an orange burst and an explosion sound.
  {
    TurretAI& t = turretOf(*c.GetPrefab(3)->root());
    ASSERT_TRUE(t.bulletOrBombPrefab && t.bulletOrBombPrefab->root());
    auto* bomb = t.bulletOrBombPrefab->root()->getComponent<BombCs>();
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->layerMask, std::vector<std::string>{"enemy"});
    EXPECT_EQ(static_cast<int>(game.physics.layers().mask(bomb->layerMask)), enemyLayerBit);
    EXPECT_GE(bomb->radius, 1.5f);
    EXPECT_LT(bomb->journeyTime, t.timeBetweenAttacks[2]);  // one bomb in the air at a time
    expectEffect(bomb->explosion.get(), 2.f, "explosion");
    auto* burst = bomb->explosion->root()->getComponent<kl::ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    EXPECT_GT(burst->startColor.r, 0.9f);  // orange
    EXPECT_GT(burst->startColor.g, 0.4f);
    EXPECT_LT(burst->startColor.b, 0.3f);
    EXPECT_FALSE(burst->looping);
    expectWeaponSound(bomb->expSfx.get(), "sounds/bomb_thump.wav", false, "explosion");
    expectWeaponSound(t.attackSfx.get(), "sounds/mortar_fire.wav", false, "mortar");
  }
}

TEST_F(TurretContent, AFreshOwnershipListOwnsNothingAndMatchesTheCatalogue) {
  TurretPrefabs& c = catalogue();
  TurretBought& b = game.asset<TurretBought>("assets/turretBought.json");
  EXPECT_EQ(c.GetTurretBought(), &b);
  EXPECT_EQ(b.turretPrefabs.get(), &c);
  ASSERT_EQ(b.turretBought.size(), c.turretPrefabs.size());
  for (std::size_t t = 0; t < b.turretBought.size(); ++t) {
    const auto& rec = b.turretBought[t];
    EXPECT_EQ(rec.id, static_cast<int>(t));
    EXPECT_EQ(rec.selectedSkinID, -1);
    ASSERT_EQ(rec.turretX.size(), c.turretPrefabs[t].turretX.size());
    for (std::size_t s = 0; s < rec.turretX.size(); ++s) {
      EXPECT_EQ(rec.turretX[s].id, static_cast<int>(s));
      EXPECT_FALSE(rec.turretX[s].isBought);
    }
    // So the build menu offers the base look, without a skin material.
    EXPECT_EQ(c.GetPrefab(static_cast<int>(t)), c.turretPrefabs[t].prefab.get());
    EXPECT_EQ(c.GetMaterial(static_cast<int>(t)), nullptr);
  }
  // Reshaping to the catalogue, as the menu does at start, changes nothing.
  const auto before = b.turretBought.size();
  c.SetTBLenght();
  EXPECT_EQ(b.turretBought.size(), before);
  for (const auto& rec : b.turretBought) EXPECT_EQ(rec.turretX.size(), 2u);
}

TEST_F(TurretContent, TheBuildSpotHasTheMenuLayoutItsCodeReadsAndLevelOneHasSpotsAlongThePath) {
  kl::GameObject& root = templateRoot("templates/buildSpot.json");
  // The spot itself has exactly one child (its menu) until a turret stands on it.
  kl::GameObject* spot = root.child(0);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->tag(), "spawnweapon");
  ASSERT_NE(spot->getComponent<TurretBase>(), nullptr);
  EXPECT_EQ(spot->transform().localScale(), kl::Vec3(1));  // turrets placed on it keep their size
  EXPECT_EQ(spot->transform().childCount(), 1u);
  auto* box = spot->getComponent<kl::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isTrigger);
  // The top of the collider is the spot's origin: a turret placed there stands on the stone.
  EXPECT_NEAR(box->center.y + box->size.y / 2, 0.f, 1e-5f);
  // Grey stone look beside it.
  ASSERT_NE(root.child(1), nullptr);
  EXPECT_NE(root.child(1)->getComponentInChildren<kl::MeshRenderer>(true), nullptr);
  kl::Template* spark = spot->getComponent<TurretBase>()->levelUpEffect.get();
  expectEffect(spark, 2.f, "level-up effect");
  auto* gold = spark->root()->getComponent<kl::ParticleSystem>();
  ASSERT_NE(gold, nullptr);
  EXPECT_GT(gold->startColor.r, 0.9f);
  EXPECT_GT(gold->startColor.g, 0.7f);
  EXPECT_LT(gold->startColor.b, 0.4f);
  EXPECT_FALSE(gold->looping);

  kl::GameObject* menu = spot->child(0);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->activeSelf());
  ASSERT_NE(menu->getComponent<kl::Canvas>(), nullptr);
  EXPECT_EQ(menu->getComponent<kl::Canvas>()->renderMode(), kl::RenderMode::WorldSpace);
  auto node = [](kl::GameObject* o, std::initializer_list<std::size_t> path) {
    for (std::size_t i : path) o = o ? o->child(i) : nullptr;
    return o;
  };
  EXPECT_NE(node(menu, {0, 0})->getComponent<kl::Button>(), nullptr);
  EXPECT_NE(node(menu, {0, 1})->getComponent<kl::Button>(), nullptr);
  for (auto path : {std::initializer_list<std::size_t>{0, 0, 2, 0}, {0, 1, 2, 0}, {0, 2, 1}}) {
    kl::GameObject* o = node(menu, path);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->getComponent<kl::Label>(), nullptr) << o->path();
  }
  ASSERT_NE(node(menu, {1}), nullptr);  // the range ring, flat around the spot
  EXPECT_NE(node(menu, {1})->getComponentInChildren<kl::MeshRenderer>(true), nullptr);

  // Level 1: build spots on both sides of the path, none on it, each reaching the path.
  std::vector<TurretBase*> spots = game.scene().findAll<TurretBase>();
  EXPECT_GE(spots.size(), 8u);
  std::vector<kl::Vec2> path;
  for (const kl::Transform* wp : game.scene().find("Spawner")->transform().children())
    path.emplace_back(wp->position().x, wp->position().z);
  ASSERT_GE(path.size(), 2u);
  const float gunRange = turretOf(*catalogue().GetPrefab(0)->root()).attackRange[0];
  int left = 0, right = 0;
  for (TurretBase* s : spots) {
    const kl::Vec2 q(s->transform().position().x, s->transform().position().z);
    float d = 1e9f, side = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const kl::Vec2 a = path[i], ab = path[i + 1] - a;
      const float t = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
      if (const float di = glm::distance(q, a + t * ab); di < d) {
        d = di;
        side = ab.x * (q - a).y - ab.y * (q - a).x;  // which side of the nearest leg
      }
    }
    EXPECT_GT(d, 2.5f) << s->gameObject().path();      // the stone stays off the road
    EXPECT_LT(d, gunRange) << s->gameObject().path();  // even the shortest range reaches it
    (side > 0 ? left : right) += 1;
  }
  EXPECT_GE(left, 3);
  EXPECT_GE(right, 3);
}

TEST_F(TurretContent, EnemiesOfferTurretsAnAimBoxThatTakesNoPartInPhysics) {
  Prefabs& prefabs = game.asset<Prefabs>("assets/prefabs.json");
  for (int world = 0; world < 2; ++world)
    for (EnemyType kind : {EnemyType::walking, EnemyType::shieldedWalking, EnemyType::riding, EnemyType::shieldedRiding,
                           EnemyType::monster}) {
      kl::GameObject& e = *prefabs.GetPrefab(world, kind)->root();
      const std::string what = e.name();
      auto* box = e.getComponent<kl::BoxCollider>();
      auto* body = e.getComponent<kl::CapsuleCollider>();
      ASSERT_TRUE(box && body) << what;
      EXPECT_FALSE(box->isEnabled()) << what;  // bombs catch each enemy once, by its body
      EXPECT_NEAR(box->size.y, body->height, 1e-4f) << what;
      // The death sequence disables the first collider: that must be the body.
      EXPECT_EQ(e.getComponent<kl::Collider>(), body) << what;
    }
}

}  // namespace
