/*
 * Copies text between std::string and SDL's clipboard; SDL's returned buffer is freed after
 * copying.
 */
#include "engine/platform/sdl/SdlClipboard.h"

#include <SDL.h>

namespace kl {

void SdlClipboard::setText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

std::string SdlClipboard::text() const {
  char* t = SDL_GetClipboardText();
  std::string s = t ? t : "";
  SDL_free(t);
  return s;
}

}  // namespace kl
