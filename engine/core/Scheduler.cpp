/*
 * Runs components' coroutines as timed routines. start() runs a body at once up to its first wait,
 * where suspendRunning() records in the current Routine where and when to go on; resumeDue() then
 * continues those whose wait is over. Stopping only marks an entry, and compact() later destroys
 * its coroutine frame, so a routine can stop itself while it is running.
 */
#include "engine/core/Scheduler.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <cassert>

namespace kl {

thread_local Scheduler::Routine* Scheduler::running_ = nullptr;
thread_local const Scheduler* Scheduler::runningScheduler_ = nullptr;

void Wait::await_suspend(std::coroutine_handle<> h) const { Scheduler::suspendRunning(h, *this); }

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (auto& r : routines_)
    if (r->root) r->root.destroy();
  routines_.clear();
}

void Scheduler::suspendRunning(std::coroutine_handle<> h, const Wait& w) {
  Routine* r = running_;
  assert(r && "co_await wait() outside a routine started with startRoutine");
  if (!r) return;
  const Time& t = runningScheduler_->time_;
  r->resumePoint = h;
  // A wait of zero or less becomes a wait for the next frame. Otherwise both limits apply: a
  // scaled wait of 0.5 s in frame 100 at time 10 gives wakeFrame 101 and wakeAt 10.5.
  r->kind = w.seconds > 0.f ? w.kind : Wait::Kind::NextFrame;
  r->wakeFrame = t.frameCount + 1;
  r->wakeAt = r->kind == Wait::Kind::Realtime ? t.unscaledTime + w.seconds : t.time + w.seconds;
}

void Scheduler::run(Routine& r, std::coroutine_handle<> h) {
  // Saved and restored because a body may start another routine, whose run() nests inside this
  // one.
  Routine* prev = running_;
  const Scheduler* prevScheduler = runningScheduler_;
  running_ = &r;
  runningScheduler_ = this;
  h.resume();
  running_ = prev;
  runningScheduler_ = prevScheduler;
  if (r.root.done()) {
    // Marked before the rethrow, so a finished coroutine is not resumed again.
    r.stopped = true;
    if (auto e = r.root.promise().error) {
      r.root.promise().error = nullptr;
      std::rethrow_exception(e);
    }
  }
}

RoutineId Scheduler::start(Component& owner, Task task) {
  Task::Handle h = task.release();
  if (!h) return 0;
  routines_.push_back(std::make_unique<Routine>());
  Routine& r = *routines_.back();
  r.id = nextId_++;
  r.owner = owner.handle();
  r.root = h;
  // Keep a pointer across the vector growth that nested starts inside the body may cause.
  Routine* rp = &r;
  run(*rp, h);
  // The routine may have finished by now, in which case the id belongs to an entry already marked
  // stopped.
  return rp->id;
}

void Scheduler::stop(RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id) r->stopped = true;
}

void Scheduler::stopAll(const Component& owner) {
  for (auto& r : routines_)
    if (r->owner == owner.handle()) r->stopped = true;
}

bool Scheduler::due(const Routine& r) const {
  if (time_.frameCount < r.wakeFrame) return false;
  switch (r.kind) {
    case Wait::Kind::NextFrame:
      return true;
    case Wait::Kind::Scaled:
      return time_.time >= r.wakeAt;
    case Wait::Kind::Realtime:
      return time_.unscaledTime >= r.wakeAt;
  }
  return false;
}

void Scheduler::resumeDue() {
  // Index loop: routines started during this phase are appended and judged by their own wait.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    Routine* r = routines_[i].get();
    if (r->stopped || !due(*r)) continue;
    // The owner is gone, so its routine must not run on.
    if (!Object::resolve(r->owner)) {
      r->stopped = true;
      continue;
    }
    run(*r, r->resumePoint);
  }
  compact();
}

void Scheduler::compact() {
  if (running_) return;  // never destroy frames while a routine is on the stack
  std::erase_if(routines_, [](const std::unique_ptr<Routine>& r) {
    if (!r->stopped) return false;
    r->root.destroy();
    return true;
  });
}

std::size_t Scheduler::activeCount() const {
  std::size_t n = 0;
  for (auto& r : routines_) n += !r->stopped;
  return n;
}

}  // namespace kl
