#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kl {

class Component;
class GameObject;
struct FieldType;

namespace detail {

// Euler angles to the rotation a transform stores for them. A crowd plays the same few clips
// at a handful of phases (every animator steps by the same frame time), so the same angles
// come again and again: the last answers are kept by their angles' bits, a pure function's
// memo, exact whatever the angles.
struct RotationMemo {
  struct Entry {
    Vec3 angles{0.f};
    Quat rotation{1, 0, 0, 0};  // glm::normalize(eulerDegrees(angles)), as a transform stores it
    bool used = false;
  };
  static constexpr std::size_t kSize = 256;
  Entry entries[kSize];

  [[gnu::always_inline]] Quat of(Vec3 angles) {
    std::uint32_t b[3];
    std::memcpy(b, &angles, sizeof b);
    const std::uint32_t h = (b[0] * 0x9E3779B1u) ^ (b[1] * 0x85EBCA77u) ^ (b[2] * 0xC2B2AE3Du);
    Entry& e = entries[(h ^ (h >> 16)) & (kSize - 1)];
    if (!e.used || !sameBits(e.angles, angles)) [[unlikely]]
      fill(e, angles);
    return e.rotation;
  }
  static void fill(Entry& e, Vec3 angles);
};
inline thread_local RotationMemo rotationMemo;

}  // namespace detail

/// One animated property of one object, resolved from a track's path and property name: a
/// transform value, the active flag, or a reflected field of a component found by its
/// registered type name (so anim knows nothing of the UI's CanvasGroup or Image, yet animates
/// their alpha and colour). Writes go straight to the field, then tell the component
/// (Component::fieldsWritten) for the few that pass changes on.
class PropertyBinding {
  enum class Kind : std::uint8_t { None, Position, Rotation, Scale, Active, Field };

 public:
  /// What a step reads of a binding, in 16 bytes. An animator keeps these of its first bindings
  /// beside its own state and steps through them, so a crowd's step does not wait for a line of
  /// each animator's block of bindings; the rest of a binding is read only by the general write.
  struct Hot {
    Kind kind = Kind::None;
    std::uint8_t width = 0;
    bool discreteField = false;
    bool orderedKeys = false;
    std::uint16_t keyHint = 0;  // where the last sample found its keys
    // The target found by the last recheck() when it lies inside the animator's subtree, else
    // nullptr (then the target is looked up through its handle at each write).
    GameObject* checked = nullptr;
  };

  /// Resolves `track` against `root`; on failure the binding is empty and `error` says why.
  static PropertyBinding resolve(GameObject& root, const AnimationTrack& track, std::string& error);

  bool valid() const { return hot_.kind != Kind::None; }
  static bool valid(const Hot& h) { return h.kind != Kind::None; }
  /// Numbers per value (1 float/int/bool, 2-4 vectors, 4 colour).
  int width() const { return hot_.width; }
  /// Bools and the active flag step instead of interpolating.
  bool discrete() const { return discrete(hot_); }
  static bool discrete(const Hot& h) { return h.kind == Kind::Active || h.discreteField; }
  bool isRotation() const { return hot_.kind == Kind::Rotation; }

  /// `track` (the one it was resolved from) at `t` into `out`, which holds `capacity` numbers;
  /// as AnimationTrack::sample. Keys found in time order when it was resolved are looked up from
  /// where the last sample found them.
  std::size_t sample(const AnimationTrack& track, float t, float* out, std::size_t capacity) const {
    return sample(hot_, track, t, out, capacity);
  }
  /// The same from a copy of hot() kept elsewhere (which then keeps its own key hint).
  static std::size_t sample(Hot& h, const AnimationTrack& track, float t, float* out, std::size_t capacity) {
    return h.orderedKeys ? track.sampleHinted(t, discrete(h), out, capacity, h.keyHint)
                         : track.sample(t, discrete(h), out, capacity);
  }

  /// The property's current value (rotation as Euler degrees), false once the target is gone.
  bool read(std::vector<float>& out) const;
  /// Writes a value of width() numbers (shorter values are ignored).
  void write(const std::vector<float>& v) const { write(v.data(), v.size()); }
  void write(const float* v, std::size_t n) const {
    if (GameObject* o = object_.get()) writeTo(*o, v, n);
  }

  /// The same through the target found by the last recheck(), which an animator calls whenever
  /// the hierarchy under its object changed: a target inside that subtree cannot go without
  /// changing it, so writes need not look the target up through its handle (a crowd's handle
  /// lookups were a cache miss per write). A target outside it is looked up at each write.
  void recheck(const GameObject& root) const;
  void writeChecked(const float* v, std::size_t n) const { writeChecked(hot_, v, n); }
  /// The same with `h`, a copy of hot() as of the last recheck().
  void writeChecked(const Hot& h, const float* v, std::size_t n) const {
    if (!writeInside(h, v, n))
      if (GameObject* o = h.checked ? h.checked : object_.get()) writeTo(*o, v, n);
  }
  /// A crowd's animations move and turn their own parts: those writes are made here, from `h`
  /// alone; false when the write needs the rest of the binding (writeChecked makes it).
  [[gnu::always_inline]] static bool writeInside(const Hot& h, const float* v, std::size_t n) {
    if (!h.checked || n < 3) return false;
    if (h.kind == Kind::Position) {
      h.checked->transform().setLocalPosition({v[0], v[1], v[2]});
      return true;
    }
    if (h.kind == Kind::Rotation) {
      h.checked->transform().setNormalizedLocalRotation(rotationOf({v[0], v[1], v[2]}));
      return true;
    }
    return false;
  }
  /// What a step reads; a copy kept elsewhere is made again after each recheck().
  Hot& hot() const { return hot_; }
  /// Rotation only: the current local rotation, and writing one directly (for cross-fades).
  Quat readRotation() const;
  void writeRotation(Quat q) const;

 private:
  void writeTo(GameObject& o, const float* v, std::size_t n) const;
  [[gnu::always_inline]] static Quat rotationOf(Vec3 angles) { return detail::rotationMemo.of(angles); }

  // What a step reads comes first: an animator's bindings are read every frame.
  mutable Hot hot_;
  Ref<GameObject> object_;
  Ref<Component> component_;
  void* field_ = nullptr;  // inside component_, valid while component_ lives
  const FieldType* type_ = nullptr;
};

}  // namespace kl
