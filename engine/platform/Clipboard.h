#pragma once

#include <string>

namespace kl {

/// The system clipboard's text. The SDL platform implements it with SDL_SetClipboardText; the
/// headless platform (and tests) use MemoryClipboard.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const std::string& text) = 0;
  virtual std::string text() const = 0;
};

}  // namespace kl
