#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"
#include "engine/ui/Sprite.h"
#include "game/common/TurretKey.h"
#include "game/turrets/TurretBought.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

/// The turret catalogue: every turret kind the player can build, with its template, sprite and
/// skins (each with its own template, sprite, optional material and gem price). Read-only at run
/// time apart from the lookup table it builds on first demand.
class TurretPrefabs : public kl::DataAsset {
 public:
  struct TurretExtras {
    std::int32_t id = 0;
    kl::Ref<kl::Sprite> turretSkinSprite;
    kl::Ref<kl::Template> turretSkinPrefab;
    kl::Ref<kl::Material> turretSkinMat;
    std::int32_t diamondPrice = 2;
    void fields(kl::Fields& f);
  };
  struct PrefabsClass {
    std::int32_t id = 0;
    kl::Ref<kl::Template> prefab;
    kl::Ref<kl::Sprite> turretSprite;
    std::vector<TurretExtras> turretX;
    void fields(kl::Fields& f);
  };

  kl::Ref<TurretBought> turretB;
  std::vector<PrefabsClass> turretPrefabs;

  void fields(kl::Fields& f) override;

  TurretBought* GetTurretBought() const { return turretB.get(); }
  /// The selected appearance's template of a turret.
  kl::Template* GetPrefab(int turretID) const;
  kl::Template* GetPrefab(TurretKey key) const;
  kl::Sprite* GetSprite(int turretID) const;
  kl::Sprite* GetSprite(TurretKey key) const;
  /// None for the base appearance (or a skin without a material).
  kl::Material* GetMaterial(int turretID) const;
  kl::Material* GetMaterial(TurretKey key) const;
  std::int32_t GetDiamondPriceOfTurret(TurretKey key) const;
  std::int32_t GetLenghtOfSkins(int id) const;
  void BuildLookupTable();
  /// Turret id -> base template, built once.
  const std::map<std::int32_t, kl::Ref<kl::Template>>& GetLookupTable();
  void SetTBLenght();

 private:
  TurretKey selectedKey(int turretID) const;
  const PrefabsClass* record(int turretID) const;
  const TurretExtras* skin(TurretKey key) const;
  std::optional<std::map<std::int32_t, kl::Ref<kl::Template>>> prefabsDic;
};
