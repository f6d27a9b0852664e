#pragma once

#include <cstdint>
#include <span>
#include <string_view>

/// The kinds of enemy, stored as a 32-bit integer. Keys the enemy templates, the enemy icons
/// and the bonus-damage tables.
enum class EnemyType : std::int32_t {
  walking = 0,
  shieldedWalking = 1,
  riding = 2,
  shieldedRiding = 3,
  monster = 4,
};

inline constexpr int kEnemyTypeCount = 5;

inline constexpr std::string_view kEnemyTypeNames[kEnemyTypeCount] = {"walking", "shieldedWalking", "riding",
                                                                      "shieldedRiding", "monster"};

/// Content may name the kinds ("riding") as well as number them.
constexpr std::span<const std::string_view> enumNames(EnemyType) { return kEnemyTypeNames; }
