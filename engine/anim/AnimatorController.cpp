/*
 * Turns an authored state machine, linked by names, into the index tables an animator steps
 * through. The field functions expose the authored lists to reflection, loaded() forces a rebuild
 * and logs each problem, and compiled() builds on first use otherwise. compile() resolves clips,
 * states and parameters into a local result and stores it whole, leaving out transitions that do
 * not fully resolve.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace kl {

void AnimatorController::Parameter::fields(Fields& f) {
  f("name", name);
  f("type", type);
  f("default", defaultValue);
}

void AnimatorController::Condition::fields(Fields& f) {
  f("parameter", parameter);
  f("mode", mode);
  f("threshold", threshold);
}

void AnimatorController::State::fields(Fields& f) {
  f("name", name);
  f("clip", clip);
  f("loop", loop);
  f("speed", speed);
}

void AnimatorController::Transition::fields(Fields& f) {
  f("from", from);
  f("to", to);
  f("conditions", conditions);
  f("hasExitTime", hasExitTime);
  f("exitTime", exitTime);
  f("duration", duration);
  f("canTransitionToSelf", canTransitionToSelf);
}

void AnimatorController::fields(Fields& f) {
  f("parameters", parameters);
  f("clips", clips);
  f("states", states);
  f("transitions", transitions);
  f("defaultState", defaultState);
}

void AnimatorController::loaded() {
  // Clearing the flag makes compiled() rebuild; otherwise a second load would keep indices and
  // pointers made for the earlier lists.
  compiledDone_ = false;
  for (const std::string& p : compiled().problems) diagnostic(p);
}

const std::vector<std::string>& AnimatorController::problems() const { return compiled().problems; }

// The first match wins, so a later parameter with the same name can't be reached; -1 means none.
int AnimatorController::findParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

void AnimatorController::compile() const {
  // From here on, changes to the authored lists go unnoticed until loaded() clears the flag.
  compiledDone_ = true;
  Compiled c;
  const std::string where = "animator controller " + (path().empty() ? std::string("(made in code)") : path());
  auto problem = [&](const std::string& what) { c.problems.push_back(where + ": " + what); };

  for (std::size_t i = 0; i < parameters.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (parameters[i].name == parameters[j].name)
        problem("parameters[" + std::to_string(i) + "]: \"" + parameters[i].name +
                "\" is declared twice; the first one is used");
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const AnimationClip& clip = clips[i];
    for (std::size_t t = 0; t < clip.tracks.size(); ++t) {
      const auto& keys = clip.tracks[t].keys;
      const std::string at =
          "clips[" + std::to_string(i) + "] (\"" + clip.name + "\") tracks[" + std::to_string(t) + "]";
      // Starting at 1 lets empty and single-key tracks pass. Equal times are accepted, and a
      // faulty track is reported but stays in its clip.
      for (std::size_t k = 1; k < keys.size(); ++k) {
        if (keys[k].time < keys[k - 1].time) problem(at + ": keys are not in time order");
        if (keys[k].value.size() != keys[0].value.size())
          problem(at + ".keys[" + std::to_string(k) + "]: has " + std::to_string(keys[k].value.size()) +
                  " numbers where the first key has " + std::to_string(keys[0].value.size()));
      }
    }
  }
  auto clipIndex = [&](const std::string& name) {
    for (std::size_t i = 0; i < clips.size(); ++i)
      if (clips[i].name == name) return static_cast<int>(i);
    return -1;
  };
  // Running sums: clips with 2, 0 and 3 tracks give 0, 2, 2, 5, so clip i owns the range from
  // entry i up to entry i + 1.
  c.trackStart.assign(1, 0);
  for (const AnimationClip& clip : clips)
    c.trackStart.push_back(c.trackStart.back() + static_cast<std::uint32_t>(clip.tracks.size()));
  c.stateClip.assign(states.size(), -1);
  for (std::size_t i = 0; i < states.size(); ++i) {
    // A state without a clip name keeps -1 silently; a name that matches nothing also ends as -1,
    // but is reported.
    if (states[i].clip.empty()) continue;
    c.stateClip[i] = clipIndex(states[i].clip);
    if (c.stateClip[i] < 0)
      problem("states[" + std::to_string(i) + "] (\"" + states[i].name + "\"): no clip named \"" + states[i].clip +
              "\"");
  }
  // A wrong name gives -1 and does not fall back to the first state; only an empty name does that.
  c.defaultState = defaultState.empty() ? (states.empty() ? -1 : 0) : findState(defaultState);
  if (!defaultState.empty() && c.defaultState < 0) problem("defaultState: no state named \"" + defaultState + "\"");

  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const Transition& t = transitions[i];
    const std::string at = "transitions[" + std::to_string(i) + "] (" + t.from + " -> " + t.to + ")";
    // Here -1 stands for both "*" and a failed lookup, so the check below also looks at the text.
    // The stored pointer refers into transitions and holds only while that vector keeps its
    // elements in place.
    Compiled::Trans ct{t.from == "*" ? -1 : findState(t.from), findState(t.to), {}, &t};
    bool ok = true;
    if (t.from != "*" && ct.from < 0) {
      problem(at + ": no state named \"" + t.from + "\"");
      ok = false;
    }
    if (ct.to < 0) {
      problem(at + ": no state named \"" + t.to + "\"");
      ok = false;
    }
    // Checking goes on after a failure, so one load lists every bad condition.
    for (std::size_t k = 0; k < t.conditions.size(); ++k) {
      const Condition& cond = t.conditions[k];
      const int p = findParameter(cond.parameter);
      const std::string cat = at + ".conditions[" + std::to_string(k) + "]";
      if (p < 0) {
        problem(cat + ": no parameter named \"" + cond.parameter + "\"");
        ok = false;
        continue;
      }
      const ParameterType type = parameters[p].type;
      const bool flag = type == ParameterType::Bool || type == ParameterType::Trigger;
      const bool test = cond.mode == ConditionMode::True || cond.mode == ConditionMode::False;
      // Bools take true and false, triggers only true, ints the four comparisons, floats only
      // greater and less. For example, equals on a float passes !test but fails both alternatives
      // after it, so it is rejected.
      const bool fits = flag ? (cond.mode == ConditionMode::True ||
                                (cond.mode == ConditionMode::False && type == ParameterType::Bool))
                             : !test && (type == ParameterType::Int ||
                                         (cond.mode != ConditionMode::Equals && cond.mode != ConditionMode::NotEqual));
      if (!fits) {
        problem(cat + ": mode \"" + std::string(kConditionModeNames[static_cast<int>(cond.mode)]) +
                "\" does not apply to the " + std::string(kParameterTypeNames[static_cast<int>(type)]) +
                " parameter \"" + cond.parameter + "\"");
        ok = false;
        continue;
      }
      ct.conditions.push_back({p, cond.mode, cond.threshold});
    }
    // One bad condition drops the whole transition, since without that guard it could fire too
    // easily. Authored order is kept because it decides which transition is tried first.
    if (ok) c.transitions.push_back(std::move(ct));
  }
  compiled_ = std::move(c);
}

}  // namespace kl
