#pragma once

#include "engine/core/Methods.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kl {

class Fields;

/// One key of a track: a time in seconds from the clip's start and the value there, as a list
/// of numbers (1 for a float, int or bool, 2-4 for vectors, 4 for a colour).
struct Keyframe {
  float time = 0.f;
  std::vector<float> value;
  void fields(Fields& f);
};

/// Animates one property of one object over time. `path` names the object relative to the
/// animator's ("" is the animator's own object, "Panel/Icon" a descendant). `property` is one
/// of "position", "rotation" (local Euler degrees), "scale", "active", or
/// "ComponentType.fieldName" for a float, int, bool, vector or colour field of a component on
/// that object ("CanvasGroup.alpha", "Image.color"). Numbers are interpolated linearly between
/// keys and hold their first/last key's value outside them; bools and the active flag step
/// (a key's value holds until the next key; >= 0.5 is true).
struct AnimationTrack {
  std::string path;
  std::string property;
  std::vector<Keyframe> keys;  // in time order
  void fields(Fields& f);

  /// The value at `t` into `out` (resized to the keys' width); false when there are no keys.
  bool sample(float t, bool step, std::vector<float>& out) const;
  /// The same into `out`, which holds `capacity` numbers: how many it wrote (0 without keys or
  /// for keys wider than that).
  std::size_t sample(float t, bool step, float* out, std::size_t capacity) const;
  /// The same, for keys known to be in time order, looking first at key `hint` and the one
  /// after it (and leaving there the key it used): a playing clip's time moves forward a
  /// little each frame, so its keys are found without a search. The value is the same whatever
  /// the hint.
  std::size_t sample(float t, bool step, float* out, std::size_t capacity, std::uint16_t& hint) const;
  /// The same, inline where the hint (or the key after it) and its next key hold `t`: a crowd's
  /// animators sample a few tracks each per frame, and the call cost as much as the work.
  [[gnu::always_inline]] std::size_t sampleHinted(float t, bool step, float* out, std::size_t capacity,
                                                  std::uint16_t& hint) const;
  /// Keys in time order, every time a number: what the hinted sample needs.
  bool ordered() const;
};

namespace detail {

// Writes a's width of numbers into v. Inlined into each sample: a crowd's animators blend two
// or three values each per frame, and the call cost as much as the arithmetic.
[[gnu::always_inline]] inline void blend(const Keyframe& a, const Keyframe& b, float t, bool step, float* v) {
  const std::size_t n = a.value.size();
  const float* from = a.value.data();
  if (step || &a == &b || b.time <= a.time || t <= a.time) {
    for (std::size_t i = 0; i < n; ++i) v[i] = from[i];
    return;
  }
  const float w = (t - a.time) / (b.time - a.time);
  const std::size_t m = std::min(n, b.value.size());
  const float* to = b.value.data();
  // Values of one to four numbers, of equal width: loops of a known length, which compile to a
  // few instructions where the general loop's set-up costs more than the work.
  if (n == m && n >= 1 && n <= 4) {
    v[0] = from[0] + (to[0] - from[0]) * w;
    if (n > 1) v[1] = from[1] + (to[1] - from[1]) * w;
    if (n > 2) v[2] = from[2] + (to[2] - from[2]) * w;
    if (n > 3) v[3] = from[3] + (to[3] - from[3]) * w;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) v[i] = i < m ? from[i] + (to[i] - from[i]) * w : from[i];
}

}  // namespace detail

inline std::size_t AnimationTrack::sampleHinted(float t, bool step, float* out, std::size_t capacity,
                                                std::uint16_t& hint) const {
  // The keys the search from the hint takes, when it takes them without a search.
  const std::size_t n = keys.size();
  for (std::size_t k = hint; k <= std::size_t(hint) + 1; ++k) {
    if (k + 1 >= n || !(keys[k].time <= t)) break;
    if (t < keys[k + 1].time) {
      const Keyframe& a = keys[k];
      if (a.value.size() > capacity) break;
      hint = static_cast<std::uint16_t>(k);
      detail::blend(a, keys[k + 1], t, step, out);
      return a.value.size();
    }
  }
  return sample(t, step, out, capacity, hint);
}

/// A call made when playback passes a time of the clip (a scene-bound call whose target path
/// is relative to the animator's object).
struct AnimationEvent {
  float time = 0.f;
  SceneCall call;
  void fields(Fields& f);
};

/// A named clip of a controller: tracks and events. Its length is `length` when given (> 0),
/// else the time of its last key or event.
struct AnimationClip {
  std::string name;
  float length = 0.f;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;
  void fields(Fields& f);

  float duration() const { return length > 0.f ? length : lastTime(); }

 private:
  float lastTime() const;  // of its last key or event
};

}  // namespace kl
