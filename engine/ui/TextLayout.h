#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Alignment.h"

#include <string>
#include <string_view>
#include <vector>

namespace kl {

class Font;

/// How a text is to be set in its box.
struct TextSettings {
  float fontSize = 24.f;
  /// Chooses the largest whole size from minSize to maxSize at which the text fits the box
  /// (fontSize is then ignored); the smallest size when nothing fits.
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;
  Alignment alignment = Alignment::UpperLeft;
  float lineSpacing = 1.f;
  /// Breaks lines at spaces (inside a word only when the word alone is too wide).
  bool wrap = true;
  /// Drops the lines that do not fit the box's height.
  bool truncate = false;
};

/// One set line: the bytes of its text, its width, and the left end of its baseline in box
/// units (origin at the box's lower-left corner, y up).
struct TextLine {
  std::string text;
  float width = 0.f;
  Vec2 baseline{0.f};
};

/// A text set in a box: the size used (after best fit), the lines, the space they take.
struct TextLayout {
  float fontSize = 0.f;
  float lineHeight = 0.f;
  std::vector<TextLine> lines;
  Vec2 extent{0.f};
  /// Every line within the box's width and the block within its height, no word broken.
  bool fits = true;
};

/// Sets UTF-8 `text` in a box of `box` units with the font's real glyph advances and kerning
/// (`font` nullptr: rough metrics of half an em per character). Invalid UTF-8 bytes count as
/// U+FFFD. A box of zero width with wrapping off lays the text out around a point.
TextLayout layoutText(const Font* font, std::string_view text, const TextSettings& settings, Vec2 box);

}  // namespace kl
