/*
 * Turns the engine's input for the current frame into log lines: touches first, then a pointer
 * press, then key names. It only reads the input, so it can run beside other components without
 * affecting them.
 */
#include "engine/platform/InputLogger.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

#include <cstdio>

namespace kl {

namespace {
const char* phaseName(Input::Touch::Phase p) {
  switch (p) {
    case Input::Touch::Phase::Began:
      return "Began";
    case Input::Touch::Phase::Moved:
      return "Moved";
    case Input::Touch::Phase::Stationary:
      return "Stationary";
    case Input::Touch::Phase::Ended:
      return "Ended";
  }
  return "?";
}
}  // namespace

void InputLogger::update() {
  const Input& in = engine().input();
  // Shared by the touch and pointer lines; snprintf cuts longer text to 159 characters and the
  // terminator.
  char line[160];
  for (const Input::Touch& t : in.touches) {
    std::snprintf(line, sizeof line, "touch %d %s at %g,%g moved %g,%g", t.fingerId, phaseName(t.phase),
                  double(t.position.x), double(t.position.y), double(t.deltaPosition.x), double(t.deltaPosition.y));
    log(line);
  }
  if (in.pointerPressed) {
    std::snprintf(line, sizeof line, "pointer pressed at %g,%g", double(in.pointerPosition.x),
                  double(in.pointerPosition.y));
    log(line);
  }
  // Key names vary in length, so these lines bypass the fixed buffer and are not cut.
  for (const std::string& k : in.keysPressed) log("key " + k);
}

void registerPlatformTypes() { TypeRegistry::instance().component<InputLogger>("InputLogger"); }

}  // namespace kl
