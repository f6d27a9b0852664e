#pragma once

#include "engine/core/Component.h"

/// A billboard: after every other update, faces the same way as the main camera (parallel to
/// its view plane). Without a main camera it keeps its orientation.
class CameraFacing : public kl::Component {
 public:
  void started() override;
  void lateUpdate() override;
  void prefetch() const override;

 private:
  // Its object's scene (an object never changes scene), kept so that a step reads no more of
  // the object than its transform: a crowd's health bars are thousands of scattered objects.
  kl::Scene* scene_ = nullptr;
};
