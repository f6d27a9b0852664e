#pragma once

#include "engine/anim/PropertyBinding.h"
#include "engine/core/Component.h"
#include "engine/core/Methods.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

class AnimatorController;
struct Time;

/// Runs an AnimatorController on its object: holds the parameter values, the current state and
/// its time, moves between states when transitions allow, and writes the current clip's values
/// to the animated properties every frame.
///
/// Design note. One step per frame, in lateUpdate(), so that parameters set in update() and in
/// timed sequences of the same frame take effect in it:
///   1. advance the state's time by the frame time (scaled, or unscaled with unscaledTime)
///      times `speed` times the state's speed; collect the clip events passed;
///   2. write the clip's values at the new time (during a cross-fade: from the values the
///      properties had when it began toward the destination clip, by elapsed / duration);
///   3. unless a cross-fade runs, take the first transition that may fire, "*" transitions first,
///      then the current state's, in authored order; it consumes its triggers. An instant one
///      enters the new state at once (its values at time 0 are written this frame);
///   4. make the collected event calls, after all writes, so a call may change the animator.
/// At most one transition fires per frame; none is taken while a cross-fade runs. A state's
/// entry fires its events at time 0; each event fires at most once per frame. Properties the
/// new state does not animate keep the values the old one left. Clip tracks and event targets
/// are resolved once, when the animator starts, relative to its object.
/// Unless keepStateOnDisable, disabling the animator resets its parameters and state.
class Animator : public Component {
 public:
  Ref<AnimatorController> controller;
  float speed = 1.f;  // negative counts as 0
  bool unscaledTime = false;
  bool keepStateOnDisable = false;

  void fields(Fields& f) override;
  static void methods(Methods& m);

  // Parameters by name. An unknown name or a parameter of another type is reported once per
  // name and changes nothing (reads give 0 / false). Bools and triggers share their accessors.
  void setFloat(std::string_view name, float value);
  void setInteger(std::string_view name, int value);
  void setBool(std::string_view name, bool value);
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  float getFloat(std::string_view name) const;
  int getInteger(std::string_view name) const;
  bool getBool(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  /// Jumps to a state at its time 0, cancelling any cross-fade.
  void play(const std::string& state);
  /// Name of the current state (the destination during a cross-fade); empty without one.
  std::string currentState() const;
  bool isInTransition() const { return run_.next >= 0; }
  /// Seconds into the current state, and that over the clip's length.
  double stateTime() const;
  double normalizedTime() const;

  /// Steps the machine by `seconds` of frame time (speed still applies). lateUpdate() calls it.
  void advance(float seconds);

  void started() override;
  void lateUpdate() override;
  void disabled() override;
  void prefetch() const override;

 private:
  struct Value {
    float f = 0.f;
    int i = 0;
    bool b = false;
  };
  // What a step reads of the first bindings is kept inside the animator (the default state's
  // clip is usually the first, and a crowd's walk has two tracks).
  static constexpr std::size_t kHotBindings = 2;
  // Everything the animator builds at run time; a copy starts afresh and binds to its own
  // objects.
  struct Runtime {
    // What every step reads comes first and side by side, in the lines the frame walk and
    // prefetch() ask for ahead of the call (a crowd's animators are thousands of scattered
    // objects): the first bindings' hot parts, then the machine's state.
    PropertyBinding::Hot hot[kHotBindings];  // of bindings[0..], as far as there are any
    // The bindings' targets were last looked up when the object's hierarchy stamp was this
    // (0: not since they were made; stamps start at 1).
    std::uint64_t targetsStamp = 0;
    const Time* clock = nullptr;  // the engine's, kept at start: the object need not be read
    double time = 0.0;
    std::uint32_t loops = 0;  // whole loops of the clip that time had passed at the last write
    int state = -1;
    int next = -1;  // cross-fade destination
    // Conditions read only parameters, so a state whose transitions have no exit time cannot
    // leave until a parameter is set: quiet* remembers the last such state that found no
    // transition, and the parameters' stamp then.
    int quietState = -1;
    std::uint32_t paramStamp = 0;
    std::uint32_t quietStamp = 0;
    const AnimatorController* quietController = nullptr;
    bool ready = false;
    bool bound = false;
    bool entered = false;
    bool sharedStarts = false;              // clipStart is the controller's trackStart (read that, it is warm)
    std::vector<PropertyBinding> bindings;  // every clip's tracks, clip after clip
    std::vector<std::uint32_t> clipStart;   // [clip]: its first binding; one more at the end
    std::vector<Value> params;
    double nextTime = 0.0;
    float fadeElapsed = 0.f, fadeDuration = 0.f;
    std::vector<std::vector<SceneCall>> events;  // [clip][event]
    std::vector<std::vector<float>> fadeFrom;    // [track of the destination clip]
    std::vector<Quat> fadeFromRotation;
    std::vector<float> scratch;
    std::vector<std::string> reported;
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
  };

  // The controller, with parameters and state made on first use (inline in Animator.cpp, as
  // are the two checks below: every step makes them).
  const AnimatorController* ready();
  void makeReady(const AnimatorController& c);
  bool hasEvents(const AnimatorController& c, int clip) const;
  // The current state found no transition and may not find one until a parameter is set.
  bool quiet(const AnimatorController* c) const;
  void bind(const AnimatorController& c);
  void recheckTargets();
  SceneCall resolveCall(const SceneCall& authored, const std::string& where);
  Value* param(std::string_view name, int kindMask, const char* what);
  const Value* param(std::string_view name, int kindMask, const char* what) const;
  void report(std::string_view name, const std::string& message) const;
  void enter(int state, std::vector<SceneCall>& fired);
  void collectEvents(const AnimatorController& c, int state, double from, double to,
                     std::vector<SceneCall>& fired) const;
  [[gnu::always_inline]] void apply(const AnimatorController& c, int state, double time);
  void applyFade(double time, float weight);
  float stateSpeed(const AnimatorController& c, int state) const;
  double clipLength(int state) const;
  int pickTransition(double from, double to) const;
  void startTransition(int index, std::vector<SceneCall>& fired);
  const PropertyBinding* bindingsOf(const AnimatorController& c, int clip) const;
  std::uint32_t clipStartOf(const AnimatorController& c, int clip) const;
  void copyHot();

  mutable Runtime run_;
};

}  // namespace kl
