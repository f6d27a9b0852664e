#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/common/EnemyType.h"

#include <cstdint>
#include <map>
#include <vector>

/// The enemy template table: for each world (by position) and enemy kind, the template the
/// spawner copies.
class Prefabs : public kl::DataAsset {
 public:
  struct Prefab {
    EnemyType type = EnemyType::walking;
    kl::Ref<kl::Template> prefab;
    void fields(kl::Fields& f);
  };
  struct PrefabsClass {
    std::int32_t WorldID = 0;
    std::vector<Prefab> prefabs;
    void fields(kl::Fields& f);
  };

  std::vector<PrefabsClass> enemyPrefabs;

  void fields(kl::Fields& f) override;
  void loaded() override { buildTable(); }
  /// The template for a world and kind; nullptr (with one diagnostic) when the table has none.
  kl::Template* GetPrefab(int worldID, EnemyType enemyType);
  /// Whether the table holds a template for a world and kind (the content check asks).
  bool HasPrefab(int worldID, EnemyType enemyType);

 private:
  void buildTable();
  kl::Template* lookUp(int worldID, EnemyType enemyType);
  std::map<std::int32_t, std::map<EnemyType, kl::Ref<kl::Template>>> prefabsDic;
  bool built_ = false;
};
