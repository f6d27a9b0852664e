/*
 * Answers which template belongs to a world and enemy kind. The authored lists are flattened into
 * a nested map, built on loading or by the first lookup, and lookups then read only that map.
 */
#include "game/battle/Prefabs.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <string>

void Prefabs::Prefab::fields(kl::Fields& f) {
  f("type", type);
  f("prefab", prefab);
}

void Prefabs::PrefabsClass::fields(kl::Fields& f) {
  f("WorldID", WorldID, kl::kNotNegative);
  f("prefabs", prefabs);
}

void Prefabs::fields(kl::Fields& f) { f("enemyPrefabs", enemyPrefabs); }

void Prefabs::buildTable() {
  // Starting empty keeps entries of an earlier build from surviving a rebuild.
  prefabsDic.clear();
  // Keyed by the entry's position, not by its WorldID; a later kind replaces an earlier one.
  for (std::size_t w = 0; w < enemyPrefabs.size(); ++w) {
    auto& byType = prefabsDic[static_cast<std::int32_t>(w)];
    for (const Prefab& p : enemyPrefabs[w].prefabs) byType[p.type] = p.prefab;
  }
  built_ = true;
}

kl::Template* Prefabs::GetPrefab(int worldID, EnemyType enemyType) {
  if (!built_) buildTable();
  // Uses find rather than indexing, so a failed lookup adds no empty entry.
  auto w = prefabsDic.find(worldID);
  kl::Template* t = nullptr;
  if (w != prefabsDic.end())
    if (auto k = w->second.find(enemyType); k != w->second.end()) t = k->second.get();
  // Covers an unknown world, an unlisted kind and an entry whose template reference is empty.
  if (!t)
    kl::diagnostic("Prefabs " + path() + ": no enemy template for world " + std::to_string(worldID) + " and kind " +
                   std::to_string(static_cast<int>(enemyType)));
  return t;
}
