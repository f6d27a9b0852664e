/*
 * Keeps the player's skins as records indexed by turret number, each with a list indexed by skin
 * number. A TurretKey carries both numbers, and a negative y means the base look, which is dealt
 * with before any skin is looked up. Buying marks the skin first and then selects it, because
 * selecting checks ownership. SetLenght has to fit the lists to the catalogue before a newly added
 * skin can be bought.
 */
#include "game/turrets/TurretBought.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "game/turrets/TurretPrefabs.h"

#include <string>

void TurretBought::TurretExtras::fields(kl::Fields& f) {
  f("id", id);
  f("isBought", isBought);
}

void TurretBought::TurretBoughtClass::fields(kl::Fields& f) {
  f("id", id);
  f("selectedSkinID", selectedSkinID);
  f("turretX", turretX);
}

void TurretBought::fields(kl::Fields& f) {
  f("turretBought", turretBought);
  f("turretPrefabs", turretPrefabs);
}

// Goes by position, not by the stored id. A number out of range is logged and gives null, so
// callers must test the result.
const TurretBought::TurretExtras* TurretBought::skin(TurretKey key) const {
  const int t = turretIdOf(key), s = skinIdOf(key);
  if (t < 0 || t >= static_cast<int>(turretBought.size()) || s < 0 ||
      s >= static_cast<int>(turretBought[static_cast<std::size_t>(t)].turretX.size())) {
    kl::diagnostic("TurretBought: no skin " + std::to_string(s) + " of turret " + std::to_string(t));
    return nullptr;
  }
  return &turretBought[static_cast<std::size_t>(t)].turretX[static_cast<std::size_t>(s)];
}

TurretBought::TurretExtras* TurretBought::skin(TurretKey key) {
  return const_cast<TurretExtras*>(static_cast<const TurretBought*>(this)->skin(key));
}

std::int32_t TurretBought::GetSelectedID(int turretID) const {
  if (turretID < 0 || turretID >= static_cast<int>(turretBought.size())) return -1;
  return turretBought[static_cast<std::size_t>(turretID)].selectedSkinID;
}

bool TurretBought::CheckTurret(TurretKey key) const {
  if (key.y < 0) return true;
  const TurretExtras* e = skin(key);
  return e && e->isBought;
}

void TurretBought::SetSelectedID(TurretKey key) {
  const int t = turretIdOf(key);
  // CheckTurret accepts a base key for whatever turret number it carries, so the number is checked
  // here again before it is used as an index.
  if (!CheckTurret(key) || t < 0 || t >= static_cast<int>(turretBought.size())) return;
  // Any negative key is the base look (-1), even a fraction that would truncate to 0.
  turretBought[static_cast<std::size_t>(t)].selectedSkinID = key.y < 0 ? -1 : skinIdOf(key);
}

void TurretBought::BuyTurret(TurretKey key) {
  if (key.y < 0) return;
  if (TurretExtras* e = skin(key)) {
    e->isBought = true;
    SetSelectedID(key);
  }
}

void TurretBought::SetLenght(int l, TurretPrefabs* tp) {
  std::vector<TurretBoughtClass> earlier = std::move(turretBought);
  turretBought.assign(static_cast<std::size_t>(std::max(l, 0)), {});
  turretPrefabs = tp;
  for (int i = 0; i < l; ++i) {
    const int n = tp ? tp->GetLenghtOfSkins(i) : 0;
    TurretBoughtClass& r = turretBought[static_cast<std::size_t>(i)];
    if (i >= static_cast<int>(earlier.size())) {
      r.id = i;
      r.selectedSkinID = -1;
      for (int j = 0; j < n; ++j) r.turretX.push_back({j, false});
      continue;
    }
    r = std::move(earlier[static_cast<std::size_t>(i)]);
    const int m = static_cast<int>(r.turretX.size());
    // Skins past the catalogue's count go, along with their bought marks; missing ones are added
    // unbought. A record of 2 skins against a catalogue of 4 gains ids 2 and 3. A null catalogue
    // counts as 0 skins. selectedSkinID is kept even if its skin went.
    if (n < m) r.turretX.resize(static_cast<std::size_t>(n));
    for (int j = m; j < n; ++j) r.turretX.push_back({j, false});
  }
}
