#pragma once

#include "engine/platform/Clipboard.h"

namespace kl {

/// The system clipboard through SDL (needs the SDL video subsystem, which the window starts).
class SdlClipboard : public Clipboard {
 public:
  void setText(const std::string& text) override;
  std::string text() const override;
};

}  // namespace kl
