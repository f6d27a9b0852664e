#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

#include <vector>

/// A numbered list of sound templates (objects whose audio source plays when created).
class SFXTable : public kl::DataAsset {
 public:
  std::vector<kl::Ref<kl::Template>> SFxArray;

  void fields(kl::Fields& f) override;
  /// The template at `index`, or nullptr past the end of the list (or before its start).
  kl::Template* GetSFXPrefab(int index) const;
};
