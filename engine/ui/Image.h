#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiGeometry.h"

#include <span>
#include <string_view>

namespace kl {

enum class ImageType { Simple, Filled };
inline constexpr std::string_view kImageTypeNames[] = {"Simple", "Filled"};
constexpr std::span<const std::string_view> enumNames(ImageType) { return kImageTypeNames; }

enum class FillMethod { Horizontal, Vertical, Radial360 };
inline constexpr std::string_view kFillMethodNames[] = {"Horizontal", "Vertical", "Radial360"};
constexpr std::span<const std::string_view> enumNames(FillMethod) { return kFillMethodNames; }

/// A sprite (or a plain colour when it has none) stretched over the element's rectangle.
/// A Filled image shows only the share `fillAmount` of it: from the left (fillOrigin 0) or
/// right (1) edge for Horizontal, from the bottom (0) or top (1) for Vertical, and for
/// Radial360 a sweep around the centre starting at the bottom (0), right (1), top (2) or
/// left (3), clockwise unless fillClockwise is false. Cool-down dials and bars use it.
class Image : public Graphic {
 public:
  Role uiRole() const override { return ImageRole; }
  Ref<Sprite> sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1.f;
  bool fillClockwise = true;
  bool preserveAspect = false;

  void fields(Fields& f) override;
  static void methods(Methods& m);

  /// Sets the share shown, clamped to 0..1.
  void setFillAmount(float amount);
  /// Resizes the element to the sprite's pixel size (anchors collapse to their lower-left
  /// value, so the size is exactly the sprite's). Does nothing without a sprite or a Rect.
  void setNativeSize();
  /// The shown part of the rectangle for Horizontal and Vertical fills, as fractions of the
  /// element's box (min, size); the whole box for Simple images and radial fills.
  Box filledFraction() const;
};

}  // namespace kl
