#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

#include <string>
#include <vector>

namespace kl {

class Methods;

/// A text standing in the world at its object's transform (money pop-ups): one line per
/// paragraph, laid out around the object's origin by the alignment (MiddleCenter centres it
/// there), in the object's local x/y plane, readable by a viewer looking along the object's +Z
/// (a billboard that copies the camera's rotation keeps it readable). fontSize is the em height
/// in local units.
class WorldLabel : public Component {
 public:
  std::string text;
  Ref<Font> font;
  float fontSize = 0.5f;
  Color faceColor;
  Alignment alignment = Alignment::MiddleCenter;
  /// As Label's outline, in local units (alpha 0: none).
  Color outlineColor{0.f, 0.f, 0.f, 0.f};
  float outlineWidth = 0.03f;

  void fields(Fields& f) override;
  static void methods(Methods& m);

  void enabled() override;
  void disabled() override;

  void setText(std::string t) { text = std::move(t); }
  const Font* usedFont() const;
  /// The set text, in local units around the origin (baselines relative to the origin).
  TextLayout layout() const;
  /// Every running world label of every scene, in the order they started running.
  static const std::vector<WorldLabel*>& running();
};

}  // namespace kl
