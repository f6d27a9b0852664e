#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Alignment.h"

namespace kl {

class Font;

/// The look of an immediate-mode label drawn from drawGui() (UiSystem::guiLabel): size in
/// pixels, alignment in its rectangle, colour, font (nullptr: DejaVu Sans), wrapping.
struct GuiStyle {
  float fontSize = 14.f;
  Alignment alignment = Alignment::UpperLeft;
  Color color;
  const Font* font = nullptr;
  bool wordWrap = false;
};

}  // namespace kl
