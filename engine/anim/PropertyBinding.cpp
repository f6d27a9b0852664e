/*
 * Binds an animation track to the thing it drives, so that later reads and writes need no name
 * lookup. resolve() settles the kind, the width and, for component fields, a raw address; read()
 * and writeTo() then switch on those settled values. The raw address is used only after the
 * component's handle has been tested. Transform values and the active flag go through the object's
 * setters, while fields are stored directly and the component is told afterwards.
 */
#include "engine/anim/PropertyBinding.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kl {
namespace {

// Returns how many floats a value of this kind takes in a key; 0 marks a kind that cannot be
// animated, which resolve() turns into an error.
int widthOf(FieldKind k) {
  switch (k) {
    case FieldKind::Bool:
    case FieldKind::Int:
    case FieldKind::Float:
      return 1;
    case FieldKind::Vector2:
      return 2;
    case FieldKind::Vector3:
      return 3;
    case FieldKind::Vector4:
    case FieldKind::Rgba:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

// Overwrites whatever the slot held, so angles that share a slot evict each other and cost a
// recompute. The result must be normalized here, because writers hand it to
// setNormalizedLocalRotation.
void detail::RotationMemo::fill(Entry& e, Vec3 angles) {
  e.angles = angles;
  e.rotation = glm::normalize(eulerDegrees(angles));
  e.used = true;
}

PropertyBinding PropertyBinding::resolve(GameObject& root, const AnimationTrack& track, std::string& error) {
  PropertyBinding b;
  GameObject* target = track.path.empty() ? &root : root.find(track.path);
  if (!target) {
    error = "no object \"" + track.path + "\" under " + root.path();
    return b;
  }
  b.object_ = Ref<GameObject>(target);
  const std::string& p = track.property;
  if (p == "position" || p == "rotation" || p == "scale") {
    b.hot_.kind = p == "position" ? Kind::Position : p == "rotation" ? Kind::Rotation : Kind::Scale;
    b.hot_.width = 3;
  } else if (p == "active") {
    b.hot_.kind = Kind::Active;
    b.hot_.width = 1;
  } else {
    // Splits at the first dot: "Image.color" gives type "Image" and field "color", and a further
    // dot would stay in the field name.
    const auto dot = p.find('.');
    if (dot == std::string::npos) {
      error = "unknown property \"" + p + "\" (position, rotation, scale, active or ComponentType.field)";
      return b;
    }
    const std::string typeName = p.substr(0, dot), fieldName = p.substr(dot + 1);
    Component* component = nullptr;
    // The first component with the type name wins; a second one of the same type cannot be
    // addressed by a track.
    for (const auto& c : target->components())
      if (c->typeName() == typeName) {
        component = c.get();
        break;
      }
    if (!component) {
      error = "no " + typeName + " on " + target->path();
      return b;
    }
    // The `!b.field_` test keeps the first match. The address of `type` is kept too, so the
    // descriptor has to outlive the binding.
    forEachField(*component, [&](const char* name, void* value, const FieldType& type) {
      if (!b.field_ && fieldName == name) {
        b.field_ = value;
        b.type_ = &type;
      }
    });
    if (!b.field_) {
      error = typeName + " has no field \"" + fieldName + "\"";
      return b;
    }
    b.hot_.width = static_cast<std::uint8_t>(widthOf(b.type_->kind));
    if (b.hot_.width == 0) {
      error = typeName + "." + fieldName + " is a " + std::string(b.type_->typeName) + ", which cannot be animated";
      b.field_ = nullptr;
      return b;
    }
    // Set only after every field check has passed, since valid() looks at the kind alone.
    b.hot_.kind = Kind::Field;
    b.component_ = Ref<Component>(component);
    b.hot_.discreteField = b.type_->kind == FieldKind::Bool;
  }
  // Keys must match the width exactly: a key of 4 numbers on "position" fails. The kind is already
  // set by now, so it is put back to None to make the binding invalid.
  for (const Keyframe& k : track.keys)
    if (k.value.size() != b.hot_.width) {
      error = "keys of \"" + p + "\" need " + std::to_string(b.hot_.width) + " numbers, one has " +
              std::to_string(k.value.size());
      b.hot_.kind = Kind::None;
      return b;
    }
  // Taken once, and sample() picks the hinted search by it, so a track whose keys are reordered
  // needs resolving again.
  b.hot_.orderedKeys = track.ordered();
  return b;
}

// When this returns false, `out` is left as it was.
bool PropertyBinding::read(std::vector<float>& out) const {
  GameObject* o = object_.get();
  if (!o || hot_.kind == Kind::None) return false;
  Transform& t = o->transform();
  auto put = [&out](Vec3 v) { out = {v.x, v.y, v.z}; };
  switch (hot_.kind) {
    case Kind::Position:
      put(t.localPosition());
      return true;
    case Kind::Rotation:
      put(t.localEulerAngles());
      return true;
    case Kind::Scale:
      put(t.localScale());
      return true;
    case Kind::Active:
      out = {o->activeSelf() ? 1.f : 0.f};
      return true;
    case Kind::Field:
      break;
    case Kind::None:
      return false;
  }
  // The component can be gone while its object lives on, and field_ points into it.
  if (!component_) return false;
  switch (type_->kind) {
    case FieldKind::Bool:
      out = {*static_cast<const bool*>(field_) ? 1.f : 0.f};
      break;
    case FieldKind::Int:
      // A float holds integers exactly only up to 16777216, so 16777217 reads back as 16777216.
      out = {static_cast<float>(type_->getInt(field_))};
      break;
    case FieldKind::Float:
      out = {static_cast<float>(type_->getFloat(field_))};
      break;
    default: {
      // Vec2/3/4 and Color are plain structs of `hot_.width` floats.
      out.resize(static_cast<std::size_t>(hot_.width));
      std::memcpy(out.data(), field_, sizeof(float) * out.size());
    }
  }
  return true;
}

void PropertyBinding::recheck(const GameObject& root) const {
  GameObject* target = object_.get();
  bool inside = false;
  // Climbs from the target towards the top; the root itself counts as inside, and a target that is
  // gone gives nullptr.
  for (const GameObject* o = target; o && !inside; o = o->parent()) inside = o == &root;
  hot_.checked = inside ? target : nullptr;
}

void PropertyBinding::writeTo(GameObject& o, const float* v, std::size_t n) const {
  // Guards the indexing and the copy below; surplus numbers are ignored.
  if (static_cast<int>(n) < hot_.width || hot_.kind == Kind::None) return;
  Transform& t = o.transform();
  switch (hot_.kind) {
    case Kind::Position:
      t.setLocalPosition({v[0], v[1], v[2]});
      return;
    case Kind::Rotation:
      t.setNormalizedLocalRotation(rotationOf({v[0], v[1], v[2]}));
      return;
    case Kind::Scale:
      t.setLocalScale({v[0], v[1], v[2]});
      return;
    case Kind::Active:
      // Calls setActive only on a real change, as the animation may write the same state every
      // frame; 0.5 already counts as active.
      if (o.activeSelf() != (v[0] >= 0.5f)) o.setActive(v[0] >= 0.5f);
      return;
    case Kind::Field:
      break;
    case Kind::None:
      return;
  }
  Component* c = component_.get();
  if (!c) return;
  switch (type_->kind) {
    case FieldKind::Bool:
      *static_cast<bool*>(field_) = v[0] >= 0.5f;
      break;
    case FieldKind::Int:
      // Rounds halves away from zero (2.5 becomes 3), then clamps to the field's range: 300 in a
      // field with maximum 255 stores 255.
      type_->setInt(field_,
                    std::clamp(static_cast<std::int64_t>(std::llround(v[0])), type_->minValue, type_->maxValue));
      break;
    case FieldKind::Float:
      type_->setFloat(field_, v[0]);
      break;
    default:
      std::memcpy(field_, v, sizeof(float) * static_cast<std::size_t>(hot_.width));
  }
  // Must follow the store, so that the component sees the new value.
  c->fieldsWritten();
}

Quat PropertyBinding::readRotation() const {
  GameObject* o = object_.get();
  return o ? o->transform().localRotation() : Quat(1, 0, 0, 0);
}

// Uses the general setter because nothing here ensures that `q` has unit length.
void PropertyBinding::writeRotation(Quat q) const {
  if (GameObject* o = object_.get()) o->transform().setLocalRotation(q);
}

}  // namespace kl
