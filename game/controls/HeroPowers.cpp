/*
 * Loads a table of hero powers and looks entries up by index, with a fallback so that `GetObj` has
 * an entry to return for any `ID`, negative ones included.
 */
#include "game/controls/HeroPowers.h"

#include "engine/core/Reflection.h"

void HeroPowers::HeroPower::fields(kl::Fields& f) {
  f("prefab", prefab);
  f("price", price);
  f("cooldown", cooldown, kl::kNotNegative);
  f("timer", timer, kl::kNotNegative);
}

void HeroPowers::fields(kl::Fields& f) { f("heroPowers", heroPowers); }

const HeroPowers::HeroPower& HeroPowers::GetObj(int ID) const {
  // Static, because the caller receives a reference that must outlive this call.
  static const HeroPower none;
  if (heroPowers.empty()) return none;
  return ID >= 0 && ID < GetCount() ? heroPowers[static_cast<std::size_t>(ID)] : heroPowers[0];
}
