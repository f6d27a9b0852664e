#pragma once

#include "engine/core/Methods.h"
#include "engine/core/Ref.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace kl {

class Rect;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline constexpr std::string_view kSliderDirectionNames[] = {"LeftToRight", "RightToLeft", "BottomToTop",
                                                             "TopToBottom"};
constexpr std::span<const std::string_view> enumNames(SliderDirection) { return kSliderDirectionNames; }

/// A value between minValue and maxValue set by dragging. Pressing puts the value where the
/// pointer is along the slide area (the handle's parent rectangle, else the fill's parent,
/// else the slider's own) and dragging follows it. Every change of the value, also one made
/// by code through setValue, runs onValueChanged with the new value (content calls, then the
/// listeners added by code); setting the value it already has runs nothing. The fill rect is
/// stretched up to the value and the handle rect's anchors follow it.
class Slider : public Selectable {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;
  float value = 0.f;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<Rect> fillRect;
  Ref<Rect> handleRect;
  std::vector<SceneCall> onValueChanged;

  void fields(Fields& f) override;
  static void methods(Methods& m);
  void enabled() override;

  /// Sets the value (clamped, rounded when wholeNumbers) and reports a change.
  void setValue(float v);
  /// Sets the value without running onValueChanged.
  void setValueWithoutNotify(float v);
  /// The value as 0..1 of the range (0 when the range is empty).
  float normalizedValue() const;
  void setNormalizedValue(float t);
  void addListener(std::function<void(float)> f) { listeners_.add(std::move(f)); }
  void removeAllListeners() { listeners_.clear(); }
  /// Places fill and handle for the current value.
  void updateVisuals();

  void pointerPressed(const UiPointer& p) override { follow(p); }
  void pointerDragged(const UiPointer& p) override { follow(p); }

 private:
  float constrain(float v) const;
  void follow(const UiPointer& p);
  Listeners<float> listeners_;
};

}  // namespace kl
