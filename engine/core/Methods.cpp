/*
 * Checks authored arguments against a method's parameter kind and runs bound calls, skipping those
 * whose target or method is missing.
 */
#include "engine/core/Methods.h"

#include "engine/core/GameObject.h"

namespace kl {

Transform* transformOf(Object* o) {
  auto* g = dynamic_cast<GameObject*>(o);
  return g ? &g->transform() : nullptr;
}

void SceneCall::invoke(const CallArg& dynamicArg) const {
  Object* o = target.get();
  if (!o || !method) return;
  method->invoke(*o, hasArg ? arg : dynamicArg);
}

bool callArgumentFits(const SceneCall& call, const MethodInfo& m, std::string& why) {
  using K = CallArg::Kind;
  if (!call.hasArg) {
    // A missing non-object argument passes, since invoke then hands over dynamicArg.
    if (m.param != K::Object) return true;
    why = call.methodName + " needs an object argument {\"object\": path}";
    return false;
  }
  if (m.param == K::None) {
    why = call.methodName + " takes no argument";
    return false;
  }
  // Int also suits Float because Methods::convert widens it: an authored 3 reaches a float
  // parameter as 3.0.
  if (m.param == call.arg.kind || (m.param == K::Float && call.arg.kind == K::Int)) return true;
  why = "wrong kind of argument for " + call.methodName;
  return false;
}

void invokeAll(const std::vector<SceneCall>& calls, const CallArg& dynamicArg) {
  const std::vector<SceneCall> copy = calls;
  for (const SceneCall& c : copy) c.invoke(dynamicArg);
}

}  // namespace kl
