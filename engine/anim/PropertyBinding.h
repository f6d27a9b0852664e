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
 public:
  /// Resolves `track` against `root`; on failure the binding is empty and `error` says why.
  static PropertyBinding resolve(GameObject& root, const AnimationTrack& track, std::string& error);

  bool valid() const { return kind_ != Kind::None; }
  /// Numbers per value (1 float/int/bool, 2-4 vectors, 4 colour).
  int width() const { return width_; }
  /// Bools and the active flag step instead of interpolating.
  bool discrete() const { return kind_ == Kind::Active || discreteField_; }
  bool isRotation() const { return kind_ == Kind::Rotation; }

  /// `track` (the one it was resolved from) at `t` into `out`, which holds `capacity` numbers;
  /// as AnimationTrack::sample. Keys found in time order when it was resolved are looked up from
  /// where the last sample found them.
  std::size_t sample(const AnimationTrack& track, float t, float* out, std::size_t capacity) const {
    return orderedKeys_ ? track.sampleHinted(t, discrete(), out, capacity, keyHint_)
                        : track.sample(t, discrete(), out, capacity);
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
  void writeChecked(const float* v, std::size_t n) const {
    GameObject* o = inside_ ? checked_ : object_.get();
    if (!o) return;
    // A crowd's animations move and turn: those writes are made here, the rest in writeTo.
    if (kind_ == Kind::Position && n >= 3)
      o->transform().setLocalPosition({v[0], v[1], v[2]});
    else if (kind_ == Kind::Rotation && n >= 3)
      o->transform().setNormalizedLocalRotation(rotationOf({v[0], v[1], v[2]}));
    else
      writeTo(*o, v, n);
  }
  /// The target's transform as of the last recheck() (nullptr: none, or not in the subtree),
  /// to ask for its memory ahead of a write.
  const void* checkedTransform() const;
  /// Rotation only: the current local rotation, and writing one directly (for cross-fades).
  Quat readRotation() const;
  void writeRotation(Quat q) const;

 private:
  enum class Kind : std::uint8_t { None, Position, Rotation, Scale, Active, Field };
  void writeTo(GameObject& o, const float* v, std::size_t n) const;
  static Quat rotationOf(Vec3 angles) { return detail::rotationMemo.of(angles); }

  // What a step reads, side by side in the first 16 bytes: an animator's bindings are read
  // every frame, and a clip's first two fit in one cache line.
  Kind kind_ = Kind::None;
  std::uint8_t width_ = 0;
  bool discreteField_ = false;
  mutable bool inside_ = false;
  bool orderedKeys_ = false;
  mutable std::uint16_t keyHint_ = 0;
  mutable GameObject* checked_ = nullptr;
  Ref<GameObject> object_;
  Ref<Component> component_;
  void* field_ = nullptr;  // inside component_, valid while component_ lives
  const FieldType* type_ = nullptr;
};

}  // namespace kl
