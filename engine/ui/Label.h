#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <span>
#include <string>
#include <string_view>

namespace kl {

enum class HorizontalOverflow { Wrap, Overflow };
inline constexpr std::string_view kHorizontalOverflowNames[] = {"Wrap", "Overflow"};
constexpr std::span<const std::string_view> enumNames(HorizontalOverflow) { return kHorizontalOverflowNames; }

enum class VerticalOverflow { Truncate, Overflow };
inline constexpr std::string_view kVerticalOverflowNames[] = {"Truncate", "Overflow"};
constexpr std::span<const std::string_view> enumNames(VerticalOverflow) { return kVerticalOverflowNames; }

/// A text in an interface rectangle: font, size (or best fit between a minimum and a maximum),
/// nine-way alignment, colour. The text is measured with the font's real glyph metrics, so best
/// fit and wrapping match what the renderer draws. A label without a font uses DejaVu Sans.
class Label : public Graphic {
 public:
  Role uiRole() const override { return LabelRole; }
  std::string text;
  Ref<Font> font;
  int fontSize = 24;
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;
  Alignment alignment = Alignment::UpperLeft;
  float lineSpacing = 1.f;
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;
  /// A dark rim around the glyphs keeps text readable over busy or similar colours (alpha 0:
  /// none); drawn as eight copies shifted by outlineWidth canvas units under the text.
  Color outlineColor{0.f, 0.f, 0.f, 0.f};
  float outlineWidth = 2.f;

  void fields(Fields& f) override;
  static void methods(Methods& m);

  void setText(std::string t) { text = std::move(t); }
  void setFontSize(int s) { fontSize = s; }
  void setBestFit(bool on) { bestFit = on; }
  void setMaxSize(int s) { maxSize = s; }

  /// The font used: the label's own, else the fallback (may be nullptr).
  const Font* usedFont() const;
  TextSettings settings() const;
  /// The text set in this label's rectangle as of the last layout pass (cached).
  const TextLayout& layout() const;
  /// The font size after best fit.
  float resolvedFontSize() const { return layout().fontSize; }

 private:
  struct Cache {
    bool valid = false;
    std::string text;
    const Font* font = nullptr;
    TextSettings settings;
    Vec2 box{0.f};
    TextLayout result;
  };
  mutable Cache cache_;
};

}  // namespace kl
