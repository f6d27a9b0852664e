#include "engine/core/Methods.h"

namespace kl {

void SceneCall::invoke(const CallArg& dynamicArg) const {
  Object* o = target.get();
  if (!o || !method) return;
  method->invoke(*o, hasArg ? arg : dynamicArg);
}

void invokeAll(const std::vector<SceneCall>& calls, const CallArg& dynamicArg) {
  const std::vector<SceneCall> copy = calls;
  for (const SceneCall& c : copy) c.invoke(dynamicArg);
}

}  // namespace kl
