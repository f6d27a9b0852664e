/*
 * Derives world poses from each transform's local values and edits the parent links. World setters
 * convert through the parent and end in the local setters, which mark the transform dirty;
 * localToWorld rebuilds the matrix on the next read that finds it stale. World rotation and scale
 * walk up the parent chain instead and leave the cached matrix alone.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace kl {

Vec3 Transform::localEulerAngles() const { return toEulerDegrees(localRotation_); }
void Transform::setLocalEulerAngles(Vec3 d) { setLocalRotation(eulerDegrees(d)); }

const Mat4& Transform::localToWorld() const {
  // Lazy on read rather than marking the subtree on every write: an enemy moved every frame has
  // a dozen descendants, and walking them on each move cost more than the move itself.
  const Mat4* parentWorld = parent_ ? &parent_->localToWorld() : nullptr;
  // Read only after the parent's localToWorld() above, which may just have renewed the stamp;
  // taken earlier, it would miss that rebuild and leave this matrix stale.
  const std::uint64_t parentStamp = parent_ ? parent_->worldStamp_ : 0;
  // If the parent went from stamp 5 to 9, the stored 5 no longer matches and this matrix is
  // rebuilt; its own new stamp then does the same to its children when they are read. Stamps
  // handed out start at 1, so 0 means never built, or no parent.
  if (localDirty_ || parentStamp != parentStamp_ || worldStamp_ == 0) {
    const Mat4 local =
        glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.f), localScale_);
    world_ = parentWorld ? *parentWorld * local : local;
    parentStamp_ = parentStamp;
    worldStamp_ = ++nextStamp_;
    localDirty_ = false;
  }
  return world_;
}

Quat Transform::worldRotation() const {
  Quat q = localRotation_;
  // Each ancestor multiplies from the left, giving root * ... * parent * local.
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::eulerAngles() const { return toEulerDegrees(rotation()); }

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

void Transform::lookAt(Vec3 target, Vec3 worldUp) { setRotation(lookRotation(target - position(), worldUp)); }

Vec3 Transform::matrixPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1.f)); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.f));
}

Vec3 Transform::transformDirection(Vec3 local) const { return rotation() * local; }

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

std::size_t Transform::siblingIndex() const {
  if (!parent_) return owner_->scene().rootIndex(*owner_);
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<std::size_t>(it - parent_->children_.begin());
}

bool Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return true;
  // isChildOf counts the transform itself, so becoming one's own parent is refused along with
  // deeper cycles.
  if (parent && (parent->isChildOf(*this) || &parent->owner_->scene() != &owner_->scene())) return false;
  // Taken before the link changes, since afterwards these getters would go through the new parent.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  const bool wasRoot = parent_ == nullptr;
  ++GameObject::reparents_;
  if (parent_) {
    parent_->owner_->touchHierarchy();
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  owner_->touchHierarchy();
  owner_->scene().rootChanged(*owner_, wasRoot, parent_ == nullptr);
  // When the local values stay as they are no setter reports the move, so changes() relies on this
  // call.
  markDirty();
  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    // A world scale of 2 under a parent scale of 4 gives 0.5; a parent axis of 0 gives 0 instead
    // of a division by zero.
    setLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0));
  }
  // Comes after the pose is restored, so whatever it triggers finds the final local values.
  owner_->hierarchyChanged();
  return true;
}

}  // namespace kl
