#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace kl {

Component::Component(const Component& other)
    : Object(other), enabled_(other.enabled_), hooks_(other.hooks_), type_(other.type_) {}

Component::~Component() = default;

void Component::setType(const ComponentType& t) {
  type_ = &t;
  hooks_ = t.hooks;
}

const std::string& Component::typeName() const {
  static const std::string unnamed = "component";
  return type_ && !type_->name->empty() ? *type_->name : unnamed;
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) refresh();
}

void Component::refresh() {
  if (!owner_) return;
  Scene& s = owner_->scene();
  const bool objectLive = owner_->activeInHierarchy() && s.running() && !removing_;
  if (objectLive && !createdDone_) {
    createdDone_ = true;
    created();
    // created() may have disabled or removed this component or its object: judge afresh.
    refresh();
    return;
  }
  const bool shouldRun = objectLive && enabled_ && createdDone_;
  if (shouldRun != running_) owner_->touchHierarchy();
  if (shouldRun && !running_) {
    running_ = true;
    s.startsRunning(*this);
    enabled();
  } else if (!shouldRun && running_) {
    running_ = false;
    s.stopsRunning(*this);
    disabled();
  }
  // Timed sequences end with their object's activity and with the component itself; a
  // disabled component's routines go on, as long as its object stays active.
  if (hasRoutines_ && (!owner_->activeInHierarchy() || removing_)) {
    hasRoutines_ = false;
    s.scheduler().stopAll(*this);
  }
}

RoutineId Component::startRoutine(Task task) {
  hasRoutines_ = true;
  return scene().scheduler().start(*this, std::move(task));
}
void Component::pauseUpdate() { scene().updates_.pause(*this, true); }
void Component::resumeUpdate() { scene().updates_.pause(*this, false); }

void Component::stopRoutine(RoutineId id) { scene().scheduler().stop(id); }
void Component::stopAllRoutines() { scene().scheduler().stopAll(*this); }

}  // namespace kl
