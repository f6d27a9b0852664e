#pragma once

#include "engine/core/Component.h"
#include "engine/core/Methods.h"
#include "engine/ui/Listeners.h"

#include <functional>
#include <vector>

namespace kl {

/// Calls bound to pointer moments on an interface element: `pressed` when a pointer goes down
/// over the element (or a child of it that has no PointerEvents of its own), `left` when a
/// pointer that was over it no longer is: it moved off, or, for a finger, it lifted. The
/// element needs a graphic below it to be hit at all.
class PointerEvents : public Component {
 public:
  std::vector<SceneCall> pressed;
  std::vector<SceneCall> left;

  void fields(Fields& f) override;

  void addPressedListener(std::function<void()> f) { pressedListeners_.add(std::move(f)); }
  void addLeftListener(std::function<void()> f) { leftListeners_.add(std::move(f)); }
  void removeAllListeners() {
    pressedListeners_.clear();
    leftListeners_.clear();
  }

  // Sent by the dispatcher.
  void notifyPressed();
  void notifyLeft();

 private:
  Listeners<> pressedListeners_;
  Listeners<> leftListeners_;
};

}  // namespace kl
