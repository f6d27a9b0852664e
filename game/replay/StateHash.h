#pragma once

#include <cstdint>
#include <string>

namespace kl {
class Engine;
}

/// A hash over what decides a battle's future: every enemy's position and health, every turret
/// (place, level, attack timer, target), every bullet and bomb, the coins, the health, the troop
/// clock and troop number, the clock and the random state. Two runs that print equal hashes at a
/// frame are in the same state there, as far as the game is concerned. Values are hashed by
/// their bits (floats too), objects in scene order.
std::uint64_t stateHash(kl::Engine& engine);

/// The hash as 16 lower-case hex digits.
std::string stateHashText(std::uint64_t hash);
