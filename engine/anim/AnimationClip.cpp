#include "engine/anim/AnimationClip.h"

#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>

namespace kl {

void Keyframe::fields(Fields& f) {
  f("time", time);
  f("value", value);
}

void AnimationTrack::fields(Fields& f) {
  f("path", path);
  f("property", property);
  f("keys", keys);
}

void AnimationEvent::fields(Fields& f) {
  f("time", time);
  f("call", call);
}

void AnimationClip::fields(Fields& f) {
  f("name", name);
  f("length", length);
  f("tracks", tracks);
  f("events", events);
}

float AnimationClip::lastTime() const {
  float end = 0.f;
  for (const AnimationTrack& t : tracks)
    if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
  for (const AnimationEvent& e : events) end = std::max(end, e.time);
  return end;
}

namespace {

// The keys around `t`: the last one not later than it (or the first) and the one after.
std::pair<const Keyframe*, const Keyframe*> around(const std::vector<Keyframe>& keys, float t) {
  // First key later than t; keys are few per track, so a binary search is all the indexing.
  auto next =
      std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Keyframe& k) { return time < k.time; });
  const Keyframe& a = next == keys.begin() ? *next : *(next - 1);
  const Keyframe& b = next == keys.end() ? keys.back() : *next;
  return {&a, &b};
}

// The same keys as around() for ordered keys, looking at `hint` and the key after it first.
std::pair<const Keyframe*, const Keyframe*> aroundFrom(const std::vector<Keyframe>& keys, float t,
                                                       std::uint16_t& hint) {
  const std::size_t n = keys.size();
  for (std::size_t k = hint; k < n && k <= std::size_t(hint) + 1; ++k) {
    // around() takes key k when it is not later than t and the next one is (or there is none).
    if (!(keys[k].time <= t)) break;
    if (k + 1 == n) return {&keys[k], &keys[k]};
    if (t < keys[k + 1].time) {
      hint = static_cast<std::uint16_t>(k);
      return {&keys[k], &keys[k + 1]};
    }
  }
  const auto found = around(keys, t);
  const std::size_t k = static_cast<std::size_t>(found.first - keys.data());
  hint = static_cast<std::uint16_t>(std::min<std::size_t>(k, UINT16_MAX));
  return found;
}

}  // namespace

bool AnimationTrack::ordered() const {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!std::isfinite(keys[i].time) || (i > 0 && keys[i].time < keys[i - 1].time)) return false;
  return true;
}

std::size_t AnimationTrack::sample(float t, bool step, float* out, std::size_t capacity, std::uint16_t& hint) const {
  if (keys.empty()) return 0;
  const auto [a, b] = aroundFrom(keys, t, hint);
  if (a->value.size() > capacity) return 0;
  detail::blend(*a, *b, t, step, out);
  return a->value.size();
}

bool AnimationTrack::sample(float t, bool step, std::vector<float>& out) const {
  if (keys.empty()) return false;
  const auto [a, b] = around(keys, t);
  if (out.size() != a->value.size()) out.resize(a->value.size());
  detail::blend(*a, *b, t, step, out.data());
  return true;
}

std::size_t AnimationTrack::sample(float t, bool step, float* out, std::size_t capacity) const {
  if (keys.empty()) return 0;
  const auto [a, b] = around(keys, t);
  if (a->value.size() > capacity) return 0;
  detail::blend(*a, *b, t, step, out);
  return a->value.size();
}

}  // namespace kl
