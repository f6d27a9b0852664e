#pragma once

#include "engine/platform/Clipboard.h"

namespace kl {

/// A clipboard that only holds its text in memory: the headless platform's, and what tests read.
class MemoryClipboard : public Clipboard {
 public:
  void setText(const std::string& text) override { text_ = text; }
  std::string text() const override { return text_; }

 private:
  std::string text_;
};

}  // namespace kl
