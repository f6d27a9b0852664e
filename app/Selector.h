#pragma once

#include "engine/content/Json.h"

#include <string>

namespace kl {
class GameObject;
class Scene;
}  // namespace kl

namespace kl::app {

/// Finds the object a script selector names in the scene:
///   "HUD/BuildMenu/Buttons/0"                 a path of names (a number picks a child by index)
///   {"tag": "spawnweapon", "index": 2}        the k-th object with the tag, in scene order
///   {"component": "TurretSelection", "index": 0, "child": [1]}
///   {"bound": "buttonCont.speedUp"}           the first object bound to call that method
///   {"field": "GameStatsController.coinTxt"}  what that field of the first such component names
/// Every object form takes an optional "child": [i, j, ...] walk. nullptr with `error` set when
/// the selector is malformed or names nothing.
GameObject* resolveSelector(Scene& scene, const Json& selector, std::string& error);

/// Checks a selector's shape without a scene (for validating a script up front).
bool checkSelector(const Json& selector, std::string& error);

/// Text shown by an object: the "text" field of its first component that has one.
const std::string* displayedText(const GameObject& o);

}  // namespace kl::app
