#pragma once

#include "engine/core/Component.h"

/// A billboard: after every other update, faces the same way as the main camera (parallel to
/// its view plane). Without a main camera it keeps its orientation.
class CameraFacing : public kl::Component {
 public:
  void lateUpdate() override;
};
