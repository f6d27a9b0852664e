#pragma once

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <vector>

namespace kl::test {

/// A component with one field of every animatable kind and two bindable methods that record
/// their calls, standing in for UI components (a canvas group's alpha, an image's colour).
class Fader : public Component {
 public:
  float alpha = 0.f;
  Color color{0, 0, 0, 1};
  Vec3 offset{0.f};
  bool flag = false;
  int count = 0;
  std::string label;
  std::vector<std::string>* calls = nullptr;

  void fields(Fields& f) override {
    f("alpha", alpha);
    f("color", color);
    f("offset", offset);
    f("flag", flag);
    f("count", count);
    f("label", label);
  }
  static void methods(Methods& m) {
    m("MenuSetUI", &Fader::MenuSetUI);
    m("Ping", &Fader::Ping);
  }
  void MenuSetUI(int view) { note("MenuSetUI(" + std::to_string(view) + ")"); }
  void Ping() { note("Ping"); }
  void note(const std::string& s) {
    if (calls) calls->push_back(s);
  }
};

inline void registerTestTypes() {
  registerAnimTypes();
  TypeRegistry::instance().component<Fader>("Fader");
}

using Param = AnimatorController::Parameter;
using PType = AnimatorController::ParameterType;
using Mode = AnimatorController::ConditionMode;

inline AnimatorController::Transition transition(std::string from, std::string to,
                                                 std::vector<AnimatorController::Condition> c = {}) {
  AnimatorController::Transition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions = std::move(c);
  return t;
}

inline AnimationTrack track(std::string path, std::string property,
                            std::vector<std::pair<float, std::vector<float>>> keys) {
  AnimationTrack t;
  t.path = std::move(path);
  t.property = std::move(property);
  for (auto& [time, v] : keys) t.keys.push_back({time, v});
  return t;
}

/// A scene-bound call in its authored form, as content writes it in a clip event.
inline SceneCall authoredCall(std::string target, std::string component, std::string method) {
  SceneCall c;
  c.targetPath = std::move(target);
  c.component = std::move(component);
  c.methodName = std::move(method);
  return c;
}

/// An object with an Animator running `controller`, created in the running scene.
inline Animator& animated(Engine& engine, AnimatorController& controller, const char* name = "anim") {
  GameObject& o = engine.scene().createObject(name);
  Animator& a = o.addComponent<Animator>();
  a.controller = Ref<AnimatorController>(controller);
  return a;
}

}  // namespace kl::test
