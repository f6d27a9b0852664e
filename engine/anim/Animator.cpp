#include "engine/anim/Animator.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace kl {
namespace {

using Type = AnimatorController::ParameterType;
using Mode = AnimatorController::ConditionMode;

constexpr int kFloat = 1, kInt = 2, kFlag = 4;  // bool and trigger

int maskOf(Type t) { return t == Type::Float ? kFloat : t == Type::Int ? kInt : kFlag; }

// Exit time `e` is reached when the normalised time passes it; a looping state passes it again
// at e + 1, e + 2, ...
bool exitReached(double from, double to, bool loop, float e) {
  if (to < e) return false;
  if (!loop) return true;
  return from < e || std::floor(to - e) > std::floor(from - e);
}

// fmod(t, len) for a looping clip of length `len` (a float's value, > 0), trying first the
// number of whole loops the last step had passed, then one more: t - k * len is exact when
// k * len is (24 bits of a float times a count below 2^29 fit in a double) and lands in
// [0, len), which makes it fmod's answer. Anything else goes to fmod.
double loopTime(double t, double len, std::uint32_t& loops) {
  constexpr std::uint32_t kExact = 1u << 29;
  for (std::uint32_t k = loops; k <= loops + 1 && k < kExact; ++k) {
    const double r = t - static_cast<double>(k) * len;
    if (r >= 0.0 && r < len) {
      loops = k;
      return r;
    }
  }
  const double whole = std::floor(t / len);
  loops = whole >= 0.0 && whole < kExact ? static_cast<std::uint32_t>(whole) : 0;
  return std::fmod(t, len);
}

}  // namespace

inline const AnimatorController* Animator::ready() {
  const AnimatorController* c = controller.get();
  if (c && !run_.ready) makeReady(*c);
  return c;
}

inline bool Animator::hasEvents(const AnimatorController& c, int clip) const {
  return !c.clips[clip].events.empty() && !run_.events.empty();
}

inline bool Animator::quiet(const AnimatorController* c) const {
  return run_.state == run_.quietState && run_.paramStamp == run_.quietStamp && c == run_.quietController;
}

void Animator::fields(Fields& f) {
  f("controller", controller);
  f("speed", speed);
  f("unscaledTime", unscaledTime);
  f("keepStateOnDisable", keepStateOnDisable);
}

void Animator::methods(Methods& m) {
  m("SetTrigger", &Animator::setTrigger);
  m("ResetTrigger", &Animator::resetTrigger);
  m("Play", &Animator::play);
}

void Animator::makeReady(const AnimatorController& c) {
  run_.ready = true;
  run_.params.assign(c.parameters.size(), {});
  for (std::size_t i = 0; i < c.parameters.size(); ++i) {
    const float d = c.parameters[i].defaultValue;
    run_.params[i] = {d, static_cast<int>(std::lround(d)), d != 0.f};
  }
  ++run_.paramStamp;
  run_.state = c.compiled().defaultState;
  run_.time = 0.0;
  run_.next = -1;
  run_.entered = false;
}

void Animator::report(std::string_view name, const std::string& message) const {
  if (std::find(run_.reported.begin(), run_.reported.end(), name) != run_.reported.end()) return;
  run_.reported.emplace_back(name);
  diagnostic("animator on " + gameObject().path() + ": " + message);
}

Animator::Value* Animator::param(std::string_view name, int kindMask, const char* what) {
  const AnimatorController* c = ready();
  if (!c) {
    report("", "no controller; parameter \"" + std::string(name) + "\" ignored");
    return nullptr;
  }
  const int i = c->findParameter(name);
  if (i < 0) {
    report(name, "no parameter \"" + std::string(name) + "\"");
    return nullptr;
  }
  if (!(maskOf(c->parameters[i].type) & kindMask)) {
    report(name, "parameter \"" + std::string(name) + "\" is not a " + what);
    return nullptr;
  }
  return &run_.params[i];
}

const Animator::Value* Animator::param(std::string_view name, int kindMask, const char* what) const {
  return const_cast<Animator*>(this)->param(name, kindMask, what);
}

void Animator::setFloat(std::string_view name, float value) {
  if (Value* v = param(name, kFloat, "float")) {
    v->f = value;
    ++run_.paramStamp;
  }
}
void Animator::setInteger(std::string_view name, int value) {
  if (Value* v = param(name, kInt, "int")) {
    v->i = value;
    ++run_.paramStamp;
  }
}
void Animator::setBool(std::string_view name, bool value) {
  if (Value* v = param(name, kFlag, "bool or trigger")) {
    v->b = value;
    ++run_.paramStamp;
  }
}
void Animator::setTrigger(const std::string& name) { setBool(name, true); }
void Animator::resetTrigger(const std::string& name) { setBool(name, false); }
float Animator::getFloat(std::string_view name) const {
  const Value* v = param(name, kFloat, "float");
  return v ? v->f : 0.f;
}
int Animator::getInteger(std::string_view name) const {
  const Value* v = param(name, kInt, "int");
  return v ? v->i : 0;
}
bool Animator::getBool(std::string_view name) const {
  const Value* v = param(name, kFlag, "bool or trigger");
  return v && v->b;
}
bool Animator::hasParameter(std::string_view name) const {
  const AnimatorController* c = controller.get();
  return c && c->findParameter(name) >= 0;
}

void Animator::play(const std::string& state) {
  const AnimatorController* c = ready();
  const int s = c ? c->findState(state) : -1;
  if (s < 0) {
    report(state, "no state \"" + state + "\" to play");
    return;
  }
  run_.state = s;
  run_.time = 0.0;
  run_.next = -1;
  run_.entered = false;  // the next step fires its entry events and writes its first values
}

std::string Animator::currentState() const {
  const AnimatorController* c = const_cast<Animator*>(this)->ready();  // state is made lazily
  const int s = run_.next >= 0 ? run_.next : run_.state;
  return c && s >= 0 ? c->states[s].name : std::string();
}

double Animator::stateTime() const { return run_.next >= 0 ? run_.nextTime : run_.time; }

double Animator::normalizedTime() const {
  const int s = run_.next >= 0 ? run_.next : run_.state;
  const double len = clipLength(s);
  return len > 0 ? stateTime() / len : 1.0;
}

void Animator::started() {
  run_.clock = &time();
  if (const AnimatorController* c = ready()) bind(*c);
}

void Animator::lateUpdate() {
  const Time& t = run_.clock ? *run_.clock : time();
  advance(unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void Animator::prefetch() const {
  // The rest of the step's state (the first bindings' hot parts among it) lies past the two
  // lines the walk asked for: up to its last byte.
  __builtin_prefetch(reinterpret_cast<const char*>(this) + 128);
  __builtin_prefetch(&run_.sharedStarts);
  // The object the first binding animates (a walk cycle's body): the step writes its
  // transform's local values and dirty flag.
  if (const GameObject* o = run_.hot[0].checked) {
    const char* t = reinterpret_cast<const char*>(&o->transform());
    __builtin_prefetch(t);
    __builtin_prefetch(t + Transform::kHotBytes - 1);
  }
  // The object's hierarchy stamp, read before each write, sits just before its transform; the
  // late walk asks for nothing else of the object, whose rotation the billboards of its
  // children read next (a health bar's).
  const char* t = reinterpret_cast<const char*>(&gameObject().transform());
  __builtin_prefetch(t - sizeof(std::uint64_t));
  __builtin_prefetch(t + 47);
}

void Animator::recheckTargets() {
  run_.targetsStamp = gameObject().hierarchyStamp();
  for (const PropertyBinding& b : run_.bindings) b.recheck(gameObject());
  // The kept copies keep their own key hints.
  for (std::size_t k = 0; k < kHotBindings && k < run_.bindings.size(); ++k)
    run_.hot[k].checked = run_.bindings[k].hot().checked;
}

void Animator::copyHot() {
  for (std::size_t k = 0; k < kHotBindings; ++k)
    run_.hot[k] = k < run_.bindings.size() ? run_.bindings[k].hot() : PropertyBinding::Hot{};
}

void Animator::disabled() {
  if (!keepStateOnDisable) run_.ready = false;
}

void Animator::bind(const AnimatorController& c) {
  run_.bound = true;
  run_.targetsStamp = 0;
  run_.bindings.clear();
  run_.clipStart.assign(1, 0);
  run_.events.assign(c.clips.size(), {});
  for (std::size_t i = 0; i < c.clips.size(); ++i) {
    const AnimationClip& clip = c.clips[i];
    for (std::size_t k = 0; k < clip.tracks.size(); ++k) {
      std::string error;
      run_.bindings.push_back(PropertyBinding::resolve(gameObject(), clip.tracks[k], error));
      if (!error.empty())
        diagnostic("animator on " + gameObject().path() + ": clip \"" + clip.name + "\" tracks[" + std::to_string(k) +
                   "]: " + error + "; the track is skipped");
    }
    run_.clipStart.push_back(static_cast<std::uint32_t>(run_.bindings.size()));
    for (std::size_t k = 0; k < clip.events.size(); ++k)
      run_.events[i].push_back(
          resolveCall(clip.events[k].call, "clip \"" + clip.name + "\" events[" + std::to_string(k) + "]"));
  }
  copyHot();
  // Clips edited after the controller was compiled keep their own starts.
  run_.sharedStarts = run_.clipStart == c.compiled().trackStart;
}

std::uint32_t Animator::clipStartOf(const AnimatorController& c, int clip) const {
  const std::vector<std::uint32_t>& start = run_.sharedStarts ? c.compiled().trackStart : run_.clipStart;
  return start[static_cast<std::size_t>(clip)];
}

const PropertyBinding* Animator::bindingsOf(const AnimatorController& c, int clip) const {
  return run_.bindings.data() + clipStartOf(c, clip);
}

SceneCall Animator::resolveCall(const SceneCall& authored, const std::string& where) {
  SceneCall call = authored;
  call.target.reset();
  call.method = nullptr;
  auto fail = [&](const std::string& why) {
    diagnostic("animator on " + gameObject().path() + ": " + where + ": " + why + "; the event does nothing");
    return call;
  };
  // Paths are relative to the animator's object; empty or "." is that object itself.
  auto find = [&](const std::string& path) {
    return path.empty() || path == "." ? &gameObject() : gameObject().find(path);
  };
  if (authored.hasArg && authored.arg.kind == CallArg::Kind::Object) {
    GameObject* o = find(authored.arg.s);
    if (!o) return fail("no object \"" + authored.arg.s + "\" for the argument");
    call.arg.object = Ref<Object>(o);
  }
  const MethodInfo* method = nullptr;
  Object* target = nullptr;
  if (!authored.asset.empty()) {
    // A call on a data asset: its target and method were resolved when the controller loaded.
    target = authored.target.get();
    method = authored.method;
    if (!target || !method)
      return fail("data asset \"" + authored.asset + "\" has no method \"" + authored.methodName + "\"");
  } else {
    GameObject* object = find(authored.targetPath);
    if (!object) return fail("no object \"" + authored.targetPath + "\"");
    target = object;
    if (authored.component.empty() || authored.component == "GameObject") {
      method = TypeRegistry::instance().gameObjectMethod(authored.methodName);
    } else {
      Component* found = nullptr;
      for (const auto& comp : object->components())
        if (comp->typeName() == authored.component) {
          found = comp.get();
          break;
        }
      if (!found) return fail("no " + authored.component + " on " + object->path());
      target = found;
      method = found->type() ? found->type()->method(authored.methodName) : nullptr;
    }
    if (!method) return fail(authored.component + " has no bindable method \"" + authored.methodName + "\"");
  }
  // An event has no caller to supply an argument.
  if (method->param != CallArg::Kind::None && !authored.hasArg) return fail(authored.methodName + " needs an argument");
  std::string why;
  if (!callArgumentFits(authored, *method, why)) return fail(why);
  call.target = Ref<Object>(target);
  call.method = method;
  return call;
}

float Animator::stateSpeed(const AnimatorController& c, int state) const {
  return state >= 0 ? std::max(0.f, c.states[state].speed) : 0.f;
}

double Animator::clipLength(int state) const {
  const AnimatorController* c = controller.get();
  if (!c || state < 0) return 0.0;
  const int clip = c->compiled().stateClip[state];
  return clip >= 0 ? c->clips[clip].duration() : 0.0;
}

void Animator::collectEvents(const AnimatorController& c, int state, double from, double to,
                             std::vector<SceneCall>& fired) const {
  const int clip = c.compiled().stateClip[state];
  if (clip < 0 || !hasEvents(c, clip)) return;
  const double len = c.clips[clip].duration();
  const bool loop = c.states[state].loop && len > 0;
  const auto& events = c.clips[clip].events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const double e = events[i].time;
    // Passed when (from, to] holds e, or in a loop e + k * len for some k >= 0.
    const bool passed = loop ? std::floor((to - e) / len) > std::floor((from - e) / len) && to >= e
                             : from < e && e <= std::min(to, len);
    if (passed) fired.push_back(run_.events[clip][i]);
  }
}

void Animator::enter(int state, std::vector<SceneCall>& fired) {
  run_.state = state;
  run_.time = 0.0;
  run_.entered = true;
  const AnimatorController* c = controller.get();
  const int clip = c->compiled().stateClip[state];
  if (clip < 0 || run_.events.empty()) return;
  const auto& events = c->clips[clip].events;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].time <= 0.f) fired.push_back(run_.events[clip][i]);
}

inline void Animator::apply(const AnimatorController& ctl, int state, double t) {
  const AnimatorController* c = &ctl;
  const int clip = c->compiled().stateClip[state];
  if (clip < 0) return;
  const double len = c->clips[clip].duration();
  const float at =
      static_cast<float>(c->states[state].loop && len > 0 ? loopTime(t, len, run_.loops) : std::min(t, len));
  const auto& tracks = c->clips[clip].tracks;
  const std::size_t first = clipStartOf(*c, clip);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // The first bindings' hot parts are read from the animator itself, the rest from the block.
    const std::size_t k = first + i;
    PropertyBinding::Hot& h = k < kHotBindings ? run_.hot[k] : run_.bindings[k].hot();
    float v[4];  // a valid binding's keys have its width, at most 4
    if (!PropertyBinding::valid(h)) continue;
    if (const std::size_t n = PropertyBinding::sample(h, tracks[i], at, v, 4)) {
      // Checked before each write: writing the active flag runs hooks that may remove objects.
      // A removed animator may still be stepped by hand until its memory goes: its targets are
      // then looked up through their handles at each write, as before.
      if (gameObject().hierarchyStamp() != run_.targetsStamp || !alive()) recheckTargets();
      if (!PropertyBinding::writeInside(h, v, n)) run_.bindings[k].writeChecked(h, v, n);
    }
  }
}

void Animator::applyFade(double t, float w) {
  const AnimatorController* c = controller.get();
  const int clip = c->compiled().stateClip[run_.next];
  if (clip < 0) return;
  const double len = clipLength(run_.next);
  const float at = static_cast<float>(c->states[run_.next].loop && len > 0 ? std::fmod(t, len) : std::min(t, len));
  const auto& tracks = c->clips[clip].tracks;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const PropertyBinding& b = bindingsOf(*c, clip)[i];
    if (!b.valid() || !tracks[i].sample(at, b.discrete(), run_.scratch)) continue;
    std::vector<float>& v = run_.scratch;
    if (b.discrete() || i >= run_.fadeFrom.size() || run_.fadeFrom[i].size() != v.size()) {
      b.write(v);
    } else if (b.isRotation()) {
      b.writeRotation(slerp(run_.fadeFromRotation[i], eulerDegrees({v[0], v[1], v[2]}), w));
    } else {
      for (std::size_t k = 0; k < v.size(); ++k) v[k] = run_.fadeFrom[i][k] + (v[k] - run_.fadeFrom[i][k]) * w;
      b.write(v);
    }
  }
}

int Animator::pickTransition(double from, double to) const {
  const AnimatorController* c = controller.get();
  if (quiet(c)) return -1;
  const auto& list = c->compiled().transitions;
  const double len = clipLength(run_.state);
  const bool loop = c->states[run_.state].loop && len > 0;
  const double nFrom = len > 0 ? from / len : 1.0, nTo = len > 0 ? to / len : 1.0;
  auto holds = [&](const AnimatorController::Compiled::Trans& t) {
    if (t.source->hasExitTime && !exitReached(nFrom, nTo, loop, t.source->exitTime)) return false;
    for (const auto& cond : t.conditions) {
      const Value& v = run_.params[cond.parameter];
      const bool isInt = c->parameters[cond.parameter].type == Type::Int;
      const double x = isInt ? v.i : v.f;
      bool ok = false;
      switch (cond.mode) {
        case Mode::True:
          ok = v.b;
          break;
        case Mode::False:
          ok = !v.b;
          break;
        case Mode::Greater:
          ok = x > cond.threshold;
          break;
        case Mode::Less:
          ok = x < cond.threshold;
          break;
        case Mode::Equals:
          ok = v.i == std::lround(cond.threshold);
          break;
        case Mode::NotEqual:
          ok = v.i != std::lround(cond.threshold);
          break;
      }
      if (!ok) return false;
    }
    return true;
  };
  bool timed = false;  // some transition waits for an exit time: the next step may differ
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& t = list[i];
      const bool any = t.from < 0;
      if (pass == 0 ? !any : t.from != run_.state) continue;
      if (any && t.to == run_.state && !t.source->canTransitionToSelf) continue;
      if (holds(t)) return static_cast<int>(i);
      timed = timed || t.source->hasExitTime;
    }
  if (!timed) {
    run_.quietState = run_.state;
    run_.quietStamp = run_.paramStamp;
    run_.quietController = c;
  }
  return -1;
}

void Animator::startTransition(int index, std::vector<SceneCall>& fired) {
  const AnimatorController* c = controller.get();
  const auto& t = c->compiled().transitions[index];
  for (const auto& cond : t.conditions)
    if (c->parameters[cond.parameter].type == Type::Trigger) run_.params[cond.parameter].b = false;
  ++run_.paramStamp;
  if (t.source->duration <= 0.f) {
    enter(t.to, fired);
    apply(*c, t.to, 0.0);
    return;
  }
  // Cross-fade: remember where the destination's properties are now.
  run_.next = t.to;
  run_.nextTime = 0.0;
  run_.fadeElapsed = 0.f;
  run_.fadeDuration = t.source->duration;
  const int clip = c->compiled().stateClip[t.to];
  const std::size_t n = clip >= 0 ? run_.clipStart[clip + 1] - run_.clipStart[clip] : 0;
  run_.fadeFrom.assign(n, {});
  run_.fadeFromRotation.assign(n, Quat(1, 0, 0, 0));
  for (std::size_t i = 0; i < n; ++i) {
    const PropertyBinding& b = bindingsOf(*c, clip)[i];
    b.read(run_.fadeFrom[i]);
    if (b.isRotation()) run_.fadeFromRotation[i] = b.readRotation();
  }
  if (clip < 0) return;
  const auto& events = c->clips[clip].events;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].time <= 0.f) fired.push_back(run_.events[clip][i]);
}

void Animator::advance(float seconds) {
  const AnimatorController* c = ready();
  if (!c || run_.state < 0) return;
  if (!run_.bound) bind(*c);
  const double dt = std::max(0.f, seconds) * std::max(0.f, speed);
  std::vector<SceneCall> fired;
  if (!run_.entered) enter(run_.state, fired);
  if (run_.next >= 0) {
    const double from = run_.nextTime;
    run_.nextTime += dt * stateSpeed(*c, run_.next);
    collectEvents(*c, run_.next, from, run_.nextTime, fired);
    run_.fadeElapsed += static_cast<float>(dt);
    const float w = std::min(1.f, run_.fadeElapsed / run_.fadeDuration);
    applyFade(run_.nextTime, w);
    if (w >= 1.f) {
      run_.state = run_.next;
      run_.time = run_.nextTime;
      run_.next = -1;
    }
  } else {
    const double from = run_.time;
    // Nothing before apply()'s writes can change the controller: one lookup serves them all.
    run_.time += dt * stateSpeed(*c, run_.state);
    // The checks that end a step early (a clip without events, a state with no transition
    // to look at) are made here, before the calls: a crowd's steps mostly end there.
    if (const int clip = c->compiled().stateClip[run_.state]; clip >= 0 && hasEvents(*c, clip))
      collectEvents(*c, run_.state, from, run_.time, fired);
    apply(*c, run_.state, run_.time);
    if (!quiet(controller.get()))
      if (const int t = pickTransition(from, run_.time); t >= 0) startTransition(t, fired);
  }
  if (!fired.empty()) invokeAll(fired);
}

}  // namespace kl
