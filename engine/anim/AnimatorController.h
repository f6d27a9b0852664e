#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/core/DataAsset.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

/// The state machine an Animator runs, authored once in a data asset file and shared by every
/// template that animates the same way: parameters with their defaults, clips, states that
/// play clips, and transitions between states guarded by conditions on the parameters.
/// Names are resolved once (loaded(), or on first use for controllers made in code); what does
/// not resolve is listed in problems() and left out, so a bad transition never fires and a
/// bad state plays nothing.
class AnimatorController : public DataAsset {
 public:
  enum class ParameterType { Float, Int, Bool, Trigger };
  enum class ConditionMode { True, False, Greater, Less, Equals, NotEqual };

  struct Parameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0.f;  // ints round it, bools and triggers take non-zero as set
    void fields(Fields& f);
  };
  /// "true"/"false" test a bool (or a trigger, for "true"); the others compare a float or int
  /// parameter with `threshold` (ints compare with the threshold rounded).
  struct Condition {
    std::string parameter;
    ConditionMode mode = ConditionMode::True;
    float threshold = 0.f;
    void fields(Fields& f);
  };
  struct State {
    std::string name;
    std::string clip;  // a clip's name; empty: the state animates nothing
    bool loop = false;
    float speed = 1.f;
    void fields(Fields& f);
  };
  /// From a state ("*": from any state) to another when every condition holds and, with
  /// hasExitTime, the source state's normalised time has reached exitTime (1 = the clip's end;
  /// in a looping state at exitTime, exitTime + 1, ...). `duration` seconds of cross-fade
  /// (0: instant). The triggers among the conditions are consumed when it fires.
  struct Transition {
    std::string from;
    std::string to;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.f;
    float duration = 0.f;
    bool canTransitionToSelf = false;  // only for "*" transitions
    void fields(Fields& f);
  };

  std::vector<Parameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<State> states;
  std::vector<Transition> transitions;
  std::string defaultState;  // empty: the first state

  void fields(Fields& f) override;
  void loaded() override;
  const std::vector<std::string>& problems() const;

  // The resolved form, used by Animator.
  struct Compiled {
    struct Cond {
      int parameter;
      ConditionMode mode;
      float threshold;
    };
    struct Trans {
      int from;  // -1: any state
      int to;
      std::vector<Cond> conditions;
      const Transition* source;
    };
    std::vector<int> stateClip;  // per state, -1 for none
    // Per clip, the number of tracks of the clips before it (one more entry at the end): where
    // an animator's flat list of bindings has the clip's.
    std::vector<std::uint32_t> trackStart;
    std::vector<Trans> transitions;
    int defaultState = -1;
    std::vector<std::string> problems;
  };
  const Compiled& compiled() const {
    if (!compiledDone_) compile();
    return compiled_;
  }
  int findParameter(std::string_view name) const;
  int findState(std::string_view name) const;

 private:
  void compile() const;
  mutable Compiled compiled_;
  mutable bool compiledDone_ = false;
};

constexpr std::array<std::string_view, 4> kParameterTypeNames{"float", "int", "bool", "trigger"};
constexpr std::array<std::string_view, 6> kConditionModeNames{"true", "false", "greater", "less", "equals", "notEqual"};
constexpr std::span<const std::string_view> enumNames(AnimatorController::ParameterType) { return kParameterTypeNames; }
constexpr std::span<const std::string_view> enumNames(AnimatorController::ConditionMode) { return kConditionModeNames; }

}  // namespace kl
