#pragma once

#include <span>
#include <string_view>

namespace kl {

/// Nine-way placement of text in a label's rectangle, or of children in a layout group.
enum class Alignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

inline constexpr std::string_view kAlignmentNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                       "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                       "LowerLeft",  "LowerCenter",  "LowerRight"};
constexpr std::span<const std::string_view> enumNames(Alignment) { return kAlignmentNames; }

/// Horizontal share of the free space left of the content: 0 left, 0.5 centre, 1 right.
constexpr float alignmentX(Alignment a) { return static_cast<int>(a) % 3 * 0.5f; }
/// Vertical share of the free space below the content: 1 upper, 0.5 middle, 0 lower.
constexpr float alignmentY(Alignment a) { return 1.f - static_cast<int>(a) / 3 * 0.5f; }

}  // namespace kl
