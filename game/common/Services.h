#pragma once

// The few engine services game code reaches through the engine, gathered in one place so a
// missing module (a headless test without physics, say) is reported once and handled as
// "nothing there" rather than crashing.

#include "engine/core/Math.h"

namespace kl {
class Component;
class DataDirectory;
class GameObject;
class Preferences;
class PhysicsWorld;
class Scene;
class Template;
}  // namespace kl

namespace game {

/// The player's preferences store, or nullptr (with one diagnostic) when the run has none.
kl::Preferences* preferences(const kl::Component& from);
/// The persistent data directory, or nullptr (with one diagnostic) when the run has none.
kl::DataDirectory* dataDirectory(const kl::Component& from);
/// The physics world, or nullptr (with one diagnostic).
kl::PhysicsWorld* physics(const kl::Component& from);
/// Makes a copy of a sound (or effect) template at a position and removes it after
/// `lifetimeSeconds` of game time (0: never). Returns the copy, or nullptr for no template.
kl::GameObject* spawnTimed(kl::Scene& scene, const kl::Template* t, kl::Vec3 position, float lifetimeSeconds);
/// True in the menu scene (build index 0).
bool inMenuScene(const kl::Component& from);

}  // namespace game
