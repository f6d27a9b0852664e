#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kl {

class Transform;

/// A value passed to a scene-bound call: authored in content ("args": [3], or a scene object
/// {"object": "Body"}) or supplied by the caller (a slider's new value, a dropdown's new index).
struct CallArg {
  enum class Kind { None, Bool, Int, Float, String, Object };
  Kind kind = Kind::None;
  bool b = false;
  std::int64_t i = 0;
  double f = 0;
  std::string s;       // a String's text; an Object's authored path
  Ref<Object> object;  // an Object, once the path is resolved

  static CallArg of(bool v) {
    CallArg a;
    a.kind = Kind::Bool;
    a.b = v;
    return a;
  }
  static CallArg of(int v) {
    CallArg a;
    a.kind = Kind::Int;
    a.i = v;
    return a;
  }
  static CallArg of(float v) {
    CallArg a;
    a.kind = Kind::Float;
    a.f = v;
    return a;
  }
  static CallArg of(std::string v) {
    CallArg a;
    a.kind = Kind::String;
    a.s = std::move(v);
    return a;
  }
  /// An object argument by its authored path, resolved later like other references.
  static CallArg objectAt(std::string path) {
    CallArg a;
    a.kind = Kind::Object;
    a.s = std::move(path);
    return a;
  }
};

/// The transform of a scene object named by an object argument (nullptr for anything else).
Transform* transformOf(Object* o);

/// One operation that content may bind to: its name, its single parameter's kind (or None)
/// and a type-checked invoker.
struct MethodInfo {
  std::string name;
  CallArg::Kind param = CallArg::Kind::None;
  std::function<void(Object&, const CallArg&)> invoke;
};

/// Collects a type's bindable operations:
///   static void methods(Methods& m) { m("speedUp", &buttonCont::speedUp); }
/// Operations take no argument or one bool, integer, enum, float or string argument, or a scene
/// object by reference (GameObject&, or Transform&: the object's transform); a return value is
/// ignored. A call whose object argument is gone does nothing.
class Methods {
 public:
  template <class C, class R>
  void operator()(const char* name, R (C::*fn)()) {
    list_.push_back({name, CallArg::Kind::None, [fn](Object& o, const CallArg&) {
                       if (auto* c = dynamic_cast<C*>(&o)) (c->*fn)();
                     }});
  }
  template <class C, class R, class A>
  void operator()(const char* name, R (C::*fn)(A)) {
    using P = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<P, Transform> || std::is_base_of_v<Object, P>) {
      static_assert(std::is_lvalue_reference_v<A>, "an object parameter is taken by reference");
      list_.push_back({name, CallArg::Kind::Object, [fn](Object& o, const CallArg& a) {
                         auto* c = dynamic_cast<C*>(&o);
                         P* arg;
                         if constexpr (std::is_same_v<P, Transform>)
                           arg = transformOf(a.object.get());
                         else
                           arg = dynamic_cast<P*>(a.object.get());
                         if (c && arg) (c->*fn)(*arg);
                       }});
    } else {
      list_.push_back({name, kindOf<P>(), [fn](Object& o, const CallArg& a) {
                         if (auto* c = dynamic_cast<C*>(&o)) (c->*fn)(convert<P>(a));
                       }});
    }
  }
  std::vector<MethodInfo>& list() { return list_; }

 private:
  template <class P>
  static constexpr CallArg::Kind kindOf() {
    if constexpr (std::is_same_v<P, bool>)
      return CallArg::Kind::Bool;
    else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>)
      return CallArg::Kind::Int;
    else if constexpr (std::is_floating_point_v<P>)
      return CallArg::Kind::Float;
    else {
      static_assert(std::is_same_v<P, std::string>, "unsupported bound-method parameter");
      return CallArg::Kind::String;
    }
  }
  template <class P>
  static P convert(const CallArg& a) {
    if constexpr (std::is_same_v<P, bool>)
      return a.b;
    else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>)
      return static_cast<P>(a.i);
    else if constexpr (std::is_floating_point_v<P>)
      return static_cast<P>(a.kind == CallArg::Kind::Int ? static_cast<double>(a.i) : a.f);
    else
      return a.s;
  }
  std::vector<MethodInfo> list_;
};

/// A call bound in content: a method of a component (or of the scene object itself) with an
/// optional authored argument. Resolved when the content loads; invoking a call whose target
/// was removed does nothing.
struct SceneCall {
  Ref<Object> target;
  const MethodInfo* method = nullptr;
  bool hasArg = false;  // an authored argument, used instead of the caller's
  CallArg arg;
  // The authored form, kept for messages and selectors. A call on a data asset names the
  // asset's file in `asset` (its target and method are then resolved as it is read).
  std::string targetPath, component, methodName, asset;

  /// Calls the method with the authored argument, or else with `dynamicArg`.
  void invoke(const CallArg& dynamicArg = {}) const;
};

/// Whether the call's authored argument (if any) suits `m`; false with `why` otherwise. A
/// method with a parameter may go without an authored argument (the caller supplies one), except
/// an object parameter, which only content can name.
bool callArgumentFits(const SceneCall& call, const MethodInfo& m, std::string& why);

/// Invokes every call of an event in order (a copy is iterated, so a call may edit the list).
void invokeAll(const std::vector<SceneCall>& calls, const CallArg& dynamicArg = {});

}  // namespace kl
