#pragma once

#include "engine/core/Methods.h"
#include "engine/core/Ref.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <string>
#include <vector>

namespace kl {

class Label;

/// A choice among text options. A click opens the option list right below the dropdown (above
/// it with openUpward), one item of itemHeight per option (the dropdown's own height when 0);
/// while it is open it sits over every other element and a press anywhere outside it closes it
/// and goes nowhere else. A click on an item chooses it and closes the list. The caption label
/// shows the chosen option. Every change of the value, also by code, runs onValueChanged with
/// the new index (content calls, then listeners added by code).
class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  int value = 0;
  Ref<Label> captionText;
  float itemHeight = 0.f;
  bool openUpward = false;
  /// The items' text size; 0 uses the caption's size.
  int itemFontSize = 0;
  Color itemColor;
  Color selectedItemColor = Color::bytes(200, 220, 255);
  Color itemTextColor{0.1f, 0.1f, 0.1f, 1.f};
  std::vector<SceneCall> onValueChanged;

  void fields(Fields& f) override;
  static void methods(Methods& m);
  void enabled() override;
  void disabled() override;

  /// Chooses option `v` (clamped to the options) and reports a change.
  void setValue(int v);
  void setValueWithoutNotify(int v);
  void addListener(std::function<void(int)> f) { listeners_.add(std::move(f)); }
  void removeAllListeners() { listeners_.clear(); }
  /// Shows the chosen option in the caption.
  void refreshShownValue();

  /// Opens the list (when running and interactable).
  void show();
  void hide() { shown_ = false; }
  bool isShown() const { return shown_; }
  /// Item `i`'s rectangle in the dropdown's local space.
  Box itemBox(int i) const;
  /// The item the ray hits while the list is open, or -1.
  int itemAt(const Ray& ray) const;
  /// Chooses item `i` from the open list and closes it.
  void choose(int i);

  void pointerReleased(const UiPointer&, bool over) override;

 private:
  int clampIndex(int v) const;
  bool shown_ = false;
  Listeners<int> listeners_;
};

}  // namespace kl
