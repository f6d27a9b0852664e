#pragma once

#include "engine/core/Math.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kl {

class GameObject;

/// Position, rotation and scale of a scene object, relative to its parent, and its place in
/// the hierarchy (parent and ordered children). World values are derived on demand from a cached
/// world matrix, checked on read (see localToWorld): a change of local values costs the same
/// whatever hangs below the object.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  // The setters and world getters have their root case here: a crowd moving every frame calls
  // them for every member. A value the transform already holds, bit for bit, is left alone: its
  // world matrix (and its children's) stays valid. Animations and billboards write the same
  // values frame after frame.
  void setLocalPosition(Vec3 p) {
    if (sameBits(p, localPosition_)) return;
    localPosition_ = p;
    markDirty();
    if (watch_ & WatchPlace) [[unlikely]]
      watcher_(*owner_, WatchPlace);
  }
  void setLocalRotation(Quat q) { setNormalizedLocalRotation(glm::normalize(q)); }
  /// As setLocalRotation(q), given `n` = glm::normalize(q): for callers that keep the rotations
  /// they write ready made (an animation's few angles).
  void setNormalizedLocalRotation(Quat n) {
    if (sameBits(n, localRotation_)) return;
    localRotation_ = n;
    markDirty();
  }
  void setLocalScale(Vec3 s) {
    if (sameBits(s, localScale_)) return;
    localScale_ = s;
    markDirty();
  }
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 degrees);

  Vec3 position() const {
    // A root's world position is its local one, as its matrix has it (adding +0 turns a -0
    // into the +0 the matrix holds), without making the matrix: objects moved every frame read
    // their position far more often than anything reads their matrix. Non-finite values go
    // through the matrix, which spreads them as it always has.
    if (!parent_ && finite(localPosition_) && finite(localRotation_)) return localPosition_ + Vec3(0.f);
    return Vec3(localToWorld()[3]);
  }
  Quat rotation() const { return parent_ ? worldRotation() : localRotation_; }
  void setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }
  void setRotation(Quat q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }
  void setPositionAndRotation(Vec3 p, Quat q);
  Vec3 eulerAngles() const;
  /// World scale, ignoring any shear from rotated, non-uniformly scaled parents.
  Vec3 lossyScale() const;

  /// World directions of the local axes (+Z, +X, +Y).
  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  /// Turns so that forward points at `target` (world point).
  void lookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));
  void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }

  const Mat4& localToWorld() const;
  Vec3 transformPoint(Vec3 local) const {
    // A root's point without making its matrix (physics asks it of every moving collider, and
    // nothing else may need that matrix in a frame): the matrix product's own sums in its own
    // order, less the terms its zero entries add. Those add nothing to a finite sum but the sign
    // of a zero, and both ways a zero comes out as +0: the origin (made +0 if -0) is added last.
    // Where a zero entry meets an infinity or a NaN the matrix has a NaN instead; but then every
    // sum here holds an infinity or a NaN too (sums and products never lose one), so a point
    // that comes out finite came from finite values, and one that does not is left to the matrix.
    if (!parent_) {
      const glm::mat3 r = glm::mat3_cast(localRotation_);
      const Vec3 origin = localPosition_ + Vec3(0.f);
      const Vec3 p = ((r[0] * localScale_.x) * local.x + (r[1] * localScale_.y) * local.y) +
                     ((r[2] * localScale_.z) * local.z + origin);
      if (finite(p)) [[likely]]
        return p;
    }
    return matrixPoint(local);
  }
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const;

  Transform* parent() const { return parent_; }
  /// Moves on whenever any transform's local values or parent changed since it was last asked:
  /// while it reads the same, every world pose is as it was.
  static std::uint64_t changes() {
    if (changed_) {
      ++changes_;
      changed_ = false;
    }
    return changes_;
  }
  /// Moves under `parent` (nullptr: a root of the scene). With keepWorld the world pose stays,
  /// otherwise the local values stay. Refused (returns false) if it would make a cycle or cross
  /// scenes.
  bool setParent(Transform* parent, bool keepWorld = true);
  std::size_t childCount() const { return children_.size(); }
  /// Child by position, or nullptr when the index is out of range.
  Transform* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  std::size_t siblingIndex() const;
  bool isChildOf(const Transform& ancestor) const;
  Transform& root();

  /// What a watcher hears of an object: its local position set to another value (WatchPlace),
  /// its subtree changing shape, as its hierarchy stamp moves (WatchShape). The interface
  /// layout watches the objects it laid out, so that it looks again only where something moved
  /// instead of checking every canvas every frame. One watcher for the whole process; bits
  /// stay set until cleared and are not copied with the object.
  enum Watch : std::uint8_t { WatchPlace = 1, WatchShape = 2 };
  using Watcher = void (*)(GameObject&, Watch);
  void watch(std::uint8_t bits) { watch_ |= static_cast<std::uint8_t>(bits & (WatchPlace | WatchShape)); }
  void unwatch() { watch_ = 0; }
  std::uint8_t watched() const { return watch_; }
  /// Sets the watcher (nullptr: one that hears nothing).
  static void setWatcher(Watcher w) { watcher_ = w ? w : &ignore; }

  /// A transform's first kHotBytes hold all a move, a pose read of a root or a point of one
  /// reads and writes: the parent link, the local values, the dirty flag and the watch bits.
  /// Walks that load a crowd's transforms ahead ask for these bytes.
  static constexpr std::size_t kHotBytes = sizeof(Transform*) + sizeof(Quat) + 2 * sizeof(Vec3) + 2;

 private:
  friend class GameObject;
  friend class Scene;
  void markDirty() {
    localDirty_ = true;
    changed_ = true;  // a plain store: a count here made every write of a crowd wait for the last
  }
  Quat worldRotation() const;
  Vec3 matrixPoint(Vec3 local) const;
  template <class V>
  static bool finite(const V& v) {
    for (int i = 0; i < V::length(); ++i)
      if (!std::isfinite(v[i])) return false;
    return true;
  }

  // What a move, a pose read or a root's point reads and writes comes first, in kHotBytes, so
  // that it fits one cache line with the owner's hierarchy stamp just before it (GameObject
  // places the two on a line of their own).
  Transform* parent_ = nullptr;
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localPosition_{0.f};
  Vec3 localScale_{1.f};
  // The world matrix and the stamp it was made with; it is stale when the local values changed
  // since (localDirty_), or when the parent's matrix is newer than the one it was made from.
  // Stamps come from one counter, so no two matrices ever share one.
  mutable bool localDirty_ = true;
  std::uint8_t watch_ = 0;  // beside localDirty_: a move reads it from a line it writes anyway
  GameObject* owner_;
  mutable std::uint64_t worldStamp_ = 0;
  mutable std::uint64_t parentStamp_ = 0;
  mutable Mat4 world_{1.f};
  std::vector<Transform*> children_;
  static inline std::uint64_t nextStamp_ = 0;
  static inline std::uint64_t changes_ = 0;
  static inline bool changed_ = false;
  static void ignore(GameObject&, Watch) {}
  static inline Watcher watcher_ = &ignore;
};

}  // namespace kl
