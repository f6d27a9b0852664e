#pragma once

#include "engine/core/Methods.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace kl {

/// A pressable control. A click is a press and a release of the same pointer over the same
/// interactable button; it runs the content-bound calls of onClick, then the listeners added
/// by code, in the order they were added. A non-interactable button ignores clicks.
class Button : public Selectable {
 public:
  std::vector<SceneCall> onClick;

  void fields(Fields& f) override;
  static void methods(Methods& m);

  /// Adds a click listener (not copied with a template).
  void addListener(std::function<void()> f) { listeners_.add(std::move(f)); }
  void removeAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }
  /// Runs a click now if the button is running and interactable.
  void click();

  void pointerReleased(const UiPointer&, bool over) override;

 private:
  Listeners<> listeners_;
};

}  // namespace kl
