#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"
#include "game/common/TurretKey.h"

#include <cstdint>
#include <vector>

class TurretPrefabs;

/// What the player owns of the turret catalogue: per turret kind, which skins were bought and
/// which appearance is selected. Persisted to a file; reshaped to the catalogue when the menu
/// starts. The base appearance is always owned and never recorded.
class TurretBought : public kl::DataAsset {
 public:
  struct TurretExtras {
    std::int32_t id = 0;
    bool isBought = false;
    void fields(kl::Fields& f);
  };
  struct TurretBoughtClass {
    std::int32_t id = 0;
    std::int32_t selectedSkinID = -1;
    std::vector<TurretExtras> turretX;
    void fields(kl::Fields& f);
  };

  std::vector<TurretBoughtClass> turretBought;
  kl::Ref<TurretPrefabs> turretPrefabs;

  void fields(kl::Fields& f) override;

  /// The selected appearance of a turret (-1: the base one); -1 for a turret it has no record of.
  std::int32_t GetSelectedID(int turretID) const;
  /// Selects an owned appearance; an unowned one changes nothing.
  void SetSelectedID(TurretKey key);
  /// The base appearance (y < 0) is always owned; a skin when bought.
  bool CheckTurret(TurretKey key) const;
  /// Marks a skin bought and selects it.
  void BuyTurret(TurretKey key);
  std::int32_t GetLenghtForStore() const { return static_cast<std::int32_t>(turretBought.size()); }
  /// Reshapes the list to `l` records matching catalogue `tp`, keeping what earlier records own.
  void SetLenght(int l, TurretPrefabs* tp);

 private:
  TurretExtras* skin(TurretKey key);
  const TurretExtras* skin(TurretKey key) const;
};
