#pragma once

#include "engine/core/Object.h"
#include "engine/core/Task.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kl {

class Component;
struct Time;

/// Identity of a started routine, for stopRoutine. 0 names none.
using RoutineId = std::uint64_t;

// Design note: the scheduler of timed sequences.
// Each started Task becomes a Routine record that owns the root coroutine frame. When the body
// (or a Task it awaits) reaches a Wait, the Wait's await_suspend writes into the record of the
// routine being run (`running_`) which coroutine to resume and when. Once per frame, after
// update(), `resumeDue` resumes every routine whose wake condition holds; records appended
// meanwhile already ran to their first wait and are judged by their own condition. Stopping a
// routine only marks it; frames are destroyed in `compact`, which runs where no routine can be
// on the stack (end of the routine phase and end of frame), so a routine may stop itself or
// remove its own component safely.
class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Runs `task` up to its first wait, owned by `owner` (it ends when the owner is removed).
  RoutineId start(Component& owner, Task task);
  void stop(RoutineId id);
  void stopAll(const Component& owner);
  /// Resumes every routine that is due.
  void resumeDue();
  /// Destroys the frames of finished and stopped routines.
  void compact();
  std::size_t activeCount() const;
  /// Destroys every routine at once (the scene is going away).
  void clear();

  /// Called by Wait: records what the running routine waits for.
  static void suspendRunning(std::coroutine_handle<> h, const Wait& w);

 private:
  struct Routine {
    RoutineId id;
    Handle owner;
    Task::Handle root;
    std::coroutine_handle<> resumePoint;
    Wait::Kind kind = Wait::Kind::NextFrame;
    double wakeAt = 0;            // scaled or real seconds, by kind
    std::uint64_t wakeFrame = 0;  // first frame it may resume in
    bool stopped = false;
  };

  void run(Routine& r, std::coroutine_handle<> h);
  bool due(const Routine& r) const;

  const Time& time_;
  std::vector<std::unique_ptr<Routine>> routines_;
  RoutineId nextId_ = 1;
  static thread_local Routine* running_;
  static thread_local const Scheduler* runningScheduler_;
};

}  // namespace kl
