#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiElement.h"

namespace kl {

class Methods;

/// The drawn part of an interface element (an Image or a Label): its colour and whether it
/// catches the pointer. Only graphics catch the pointer; a button without one cannot be hit.
/// The tint is set by the button, slider or dropdown that uses this graphic for its state
/// colours; the renderer draws colour x tint x the canvas groups' alpha.
class Graphic : public UiElement {
 public:
  Color color;
  bool raycastTarget = true;

  void fields(Fields& f) override;
  static void methods(Methods& m);

  void setRaycastTarget(bool v) { raycastTarget = v; }
  void setAlpha(float a) { color.a = a; }
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }

 private:
  Color tint_;
};

}  // namespace kl
