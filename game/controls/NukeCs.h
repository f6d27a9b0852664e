#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

#include <string>
#include <vector>

/// The rocket of the rocket strike: held at height 20, marks its target, counts down with
/// sounds, falls, and on touching the map damages every enemy around the impact.
class NukeCs : public kl::Component {
 public:
  kl::Vec3 targetPos{0.f};
  float damage = 100.f;
  /// Layers the blast catches, by name.
  std::vector<std::string> layerMask{"enemy"};
  float radius = 2.f;
  kl::Ref<kl::Template> targetParentPrefab;
  kl::Ref<kl::Template> explosionFx;
  kl::Ref<kl::Template> sfx;
  std::vector<kl::Ref<kl::Template>> targetSfxs;
  kl::Ref<kl::GameObject> rocketSfx;

  void fields(kl::Fields& f) override;
  void started() override;
  void triggerEntered(kl::Collider& other) override { touched(other); }
  void contact(kl::Collider& other) override { touched(other); }

  /// Aims the rocket at `pos` and lifts it to height 20 above it.
  void SetPosition(kl::Vec3 pos);
  kl::Task StartTimer();

 private:
  void touched(kl::Collider& other);
  void setFalling(bool falling);
  bool exploded_ = false;
};
