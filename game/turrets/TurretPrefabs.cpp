/*
 * Answers catalogue lookups by TurretKey or by turret number alone. A bare number is first turned
 * into the key of the look selected in the linked TurretBought, then takes the same path as a key.
 * A negative y reads the base record, another y a skin entry; the range checks log a miss and give
 * null, which the getters pass on as null or 0. SetTBLenght goes the other way: it has
 * TurretBought reshape itself, which in turn asks this catalogue for each turret's skin count.
 */
#include "game/turrets/TurretPrefabs.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <string>

void TurretPrefabs::TurretExtras::fields(kl::Fields& f) {
  f("id", id);
  f("turretSkinSprite", turretSkinSprite);
  f("turretSkinPrefab", turretSkinPrefab);
  f("turretSkinMat", turretSkinMat);
  f("diamondPrice", diamondPrice);
}

void TurretPrefabs::PrefabsClass::fields(kl::Fields& f) {
  f("id", id);
  f("prefab", prefab);
  f("turretSprite", turretSprite);
  f("turretX", turretX);
}

void TurretPrefabs::fields(kl::Fields& f) {
  f("turretB", turretB);
  f("turretPrefabs", turretPrefabs);
}

// Turret numbers are positions in the list; the id stored in a record plays no part here.
const TurretPrefabs::PrefabsClass* TurretPrefabs::record(int turretID) const {
  if (turretID < 0 || turretID >= static_cast<int>(turretPrefabs.size())) {
    kl::diagnostic("TurretPrefabs " + path() + ": no turret " + std::to_string(turretID));
    return nullptr;
  }
  return &turretPrefabs[static_cast<std::size_t>(turretID)];
}

const TurretPrefabs::TurretExtras* TurretPrefabs::skin(TurretKey key) const {
  const PrefabsClass* r = record(turretIdOf(key));
  const int s = skinIdOf(key);
  // record() has already logged the missing turret, so this returns without a second message.
  if (!r) return nullptr;
  if (s < 0 || s >= static_cast<int>(r->turretX.size())) {
    kl::diagnostic("TurretPrefabs " + path() + ": turret " + std::to_string(turretIdOf(key)) + " has no skin " +
                   std::to_string(s));
    return nullptr;
  }
  return &r->turretX[static_cast<std::size_t>(s)];
}

TurretKey TurretPrefabs::selectedKey(int turretID) const {
  const TurretBought* b = turretB.get();
  // With no TurretBought linked, each turret shows its base look.
  int selected = b ? b->GetSelectedID(turretID) : -1;
  // A selection the catalogue no longer has (after a reshape) falls back to the base look.
  const PrefabsClass* r = record(turretID);
  // With 2 skins, a selection of 1 stands and a selection of 2 becomes -1.
  if (r && selected >= static_cast<int>(r->turretX.size())) selected = -1;
  return TurretKey(static_cast<float>(turretID), static_cast<float>(selected));
}

kl::Template* TurretPrefabs::GetPrefab(TurretKey key) const {
  if (key.y < 0) {
    const PrefabsClass* r = record(turretIdOf(key));
    return r ? r->prefab.get() : nullptr;
  }
  const TurretExtras* s = skin(key);
  return s ? s->turretSkinPrefab.get() : nullptr;
}

kl::Sprite* TurretPrefabs::GetSprite(TurretKey key) const {
  if (key.y < 0) {
    const PrefabsClass* r = record(turretIdOf(key));
    return r ? r->turretSprite.get() : nullptr;
  }
  const TurretExtras* s = skin(key);
  return s ? s->turretSkinSprite.get() : nullptr;
}

kl::Material* TurretPrefabs::GetMaterial(TurretKey key) const {
  // Leaves before skin(), which would log a key such as y = -1 as a missing skin, though having no
  // material is normal for the base look.
  if (key.y < 0) return nullptr;
  const TurretExtras* s = skin(key);
  return s ? s->turretSkinMat.get() : nullptr;
}

kl::Template* TurretPrefabs::GetPrefab(int turretID) const { return GetPrefab(selectedKey(turretID)); }
kl::Sprite* TurretPrefabs::GetSprite(int turretID) const { return GetSprite(selectedKey(turretID)); }
kl::Material* TurretPrefabs::GetMaterial(int turretID) const { return GetMaterial(selectedKey(turretID)); }

std::int32_t TurretPrefabs::GetDiamondPriceOfTurret(TurretKey key) const {
  const TurretExtras* s = skin(key);
  return s ? s->diamondPrice : 0;
}

std::int32_t TurretPrefabs::GetLenghtOfSkins(int id) const {
  const PrefabsClass* r = record(id);
  return r ? static_cast<std::int32_t>(r->turretX.size()) : 0;
}

void TurretPrefabs::BuildLookupTable() {
  // The filled optional marks the table as built, even when it is empty. Records changed
  // afterwards do not reach it.
  if (prefabsDic) return;
  prefabsDic.emplace();
  // Keyed by the stored id, not by position; if two records share an id, the later one replaces
  // the earlier.
  for (const PrefabsClass& r : turretPrefabs) (*prefabsDic)[r.id] = r.prefab;
}

const std::map<std::int32_t, kl::Ref<kl::Template>>& TurretPrefabs::GetLookupTable() {
  BuildLookupTable();
  return *prefabsDic;
}

void TurretPrefabs::SetTBLenght() {
  if (TurretBought* b = turretB.get()) b->SetLenght(static_cast<int>(turretPrefabs.size()), this);
}
