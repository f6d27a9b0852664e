#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiGeometry.h"

#include <span>
#include <string_view>

namespace kl {

class Fields;
class Image;

/// One pointer as the dispatcher hands it to a control: its id (-1 the mouse, else the
/// finger), its screen position and the ray through it in the control's canvas space.
struct UiPointer {
  int id = -1;
  Vec2 position{0.f};
  Ray ray;
};

/// The colours a control's graphic is tinted with in each state. Disabled controls show at
/// half alpha.
struct ColorBlock {
  Color normalColor;
  Color pressedColor = Color::bytes(200, 200, 200);
  Color disabledColor{1.f, 1.f, 1.f, 0.5f};
  void fields(Fields& f);
};

enum class Transition { None, ColorTint };
inline constexpr std::string_view kTransitionNames[] = {"None", "ColorTint"};
constexpr std::span<const std::string_view> enumNames(Transition) { return kTransitionNames; }

/// The common part of the controls the pointer operates (Button, Slider, Dropdown): the
/// interactable flag, the state tint of a target graphic (the Image on the same object unless
/// another is named) and the pointer notices the dispatcher (PointerDispatcher) sends.
/// A control is interactable when its own flag is set and no canvas group above it says no.
class Selectable : public UiElement {
 public:
  Role uiRole() const override { return SelectableRole; }
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Image> targetGraphic;

  void fields(Fields& f) override;
  void disabled() override;

  void setInteractable(bool v) { interactable = v; }
  /// Game code may hold a control back for a reason of its own (a price the player cannot
  /// pay) without touching `interactable`, which other code owns: a held-back control refuses
  /// presses like a non-interactable one but keeps its tint, and its holder shows the reason.
  void setHeldBack(bool v) { heldBack_ = v; }
  bool isHeldBack() const { return heldBack_; }
  /// Own flag, not held back, and every canvas group above it.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  /// The graphic that shows the state: targetGraphic, else the Image on this object.
  Image* graphic() const;
  /// Puts the state colour on the graphic (layout pass); `groupsAllow` is the canvas groups'
  /// verdict, already known there.
  void applyTint(bool groupsAllow);

  // Pointer notices, sent by the dispatcher only to a running control.
  /// A pointer went down over this control.
  virtual void pointerPressed(const UiPointer&) {}
  /// The pointer that went down over this control moved (it is still held).
  virtual void pointerDragged(const UiPointer&) {}
  /// That pointer went up; `over` says whether it is still over this control.
  virtual void pointerReleased(const UiPointer&, bool /*over*/) {}
  void setPressed(bool p) { pressed_ = p; }

 private:
  bool pressed_ = false;
  bool heldBack_ = false;
};

}  // namespace kl
