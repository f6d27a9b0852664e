#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace kl {

class CanvasGroup;
class GameObject;
class Image;
class Label;
class LayoutGroup;
class Rect;
class Selectable;

/// Base of the interface components that the layout pass and the draw list look for on every
/// laid-out object. Each says what it is, so one scan of an object's components with one type
/// check each finds all its interface parts (a dynamic_cast per wanted type per object was
/// most of the cost of a frame).
class UiElement : public Component {
 public:
  enum Role : std::uint8_t { RectRole, GroupRole, ImageRole, LabelRole, SelectableRole, LayoutRole };
  virtual Role uiRole() const = 0;
};

/// The interface parts of one object: the first live one of each kind, two graphics at most.
struct UiParts {
  Rect* rect = nullptr;
  CanvasGroup* group = nullptr;
  Image* image = nullptr;
  Label* label = nullptr;
  Selectable* selectable = nullptr;
  LayoutGroup* layout = nullptr;

  static UiParts of(const GameObject& object);
};

}  // namespace kl
