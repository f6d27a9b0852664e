#pragma once

#include "engine/core/Math.h"

/// A turret and one of its skins: x is the turret id (its position in the catalogue), y the skin
/// id (its position in that turret's skin list); a negative y names the base appearance.
/// Components are truncated toward zero before use as indices.
using TurretKey = kl::Vec2;

inline int turretIdOf(TurretKey k) { return static_cast<int>(k.x); }
inline int skinIdOf(TurretKey k) { return static_cast<int>(k.y); }
