#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

#include <cstdint>
#include <vector>

/// A table of hero powers in the shape of the HUD controller's own.
class HeroPowers : public kl::DataAsset {
 public:
  struct HeroPower {
    kl::Ref<kl::Template> prefab;
    std::int32_t price = 100;
    float cooldown = 60.f;
    float timer = 0.f;
    void fields(kl::Fields& f);
  };

  std::vector<HeroPower> heroPowers;

  void fields(kl::Fields& f) override;
  /// Entry `ID`, or entry 0 past the end; a default power when the table is empty.
  const HeroPower& GetObj(int ID) const;
  std::int32_t GetCount() const { return static_cast<std::int32_t>(heroPowers.size()); }
};
