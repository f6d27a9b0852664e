#pragma once

#include "game/common/EnemyType.h"

#include <cstdint>
#include <map>

/// Extra damage by enemy kind, as a whole percentage (negative for less damage). A turret builds
/// its table once and passes it by reference with every hit; hero powers pass an empty table.
using BonusDamages = std::map<EnemyType, std::int32_t>;

/// The table every hit without bonuses uses.
inline const BonusDamages& noBonusDamages() {
  static const BonusDamages empty;
  return empty;
}
