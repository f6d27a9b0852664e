/*
 * Looks up sound templates by number, giving nullptr for an index outside the list.
 */
#include "game/profile/SFXTable.h"

#include "engine/core/Reflection.h"

void SFXTable::fields(kl::Fields& f) { f("SFxArray", SFxArray); }

kl::Template* SFXTable::GetSFXPrefab(int index) const {
  if (index < 0 || index >= static_cast<int>(SFxArray.size())) return nullptr;
  return SFxArray[static_cast<std::size_t>(index)].get();
}
