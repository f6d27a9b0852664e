#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace kl {

/// A timed sequence: a C++20 coroutine that a component starts with `startRoutine` and that
/// waits with `co_await wait(s)` (scaled game seconds), `co_await waitRealtime(s)` (real
/// seconds) or `co_await nextFrame()`. A Task may also `co_await` another Task, which runs to
/// its end before the caller goes on. Starting runs the body at once up to its first wait.
class [[nodiscard]] Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept {
      auto next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;  // the Task awaiting this one, if any
    std::exception_ptr error;
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Task() = default;
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Task() {
    if (h_) h_.destroy();
  }

  // Awaiting a Task from another Task: the child starts now and resumes the parent at its end.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    h_.promise().continuation = parent;
    return h_;
  }
  void await_resume() const {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

  /// Hands the coroutine frame to its new owner (the scheduler).
  Handle release() { return std::exchange(h_, {}); }

 private:
  explicit Task(Handle h) : h_(h) {}
  Handle h_;
};

/// What a routine waits for before it is resumed.
struct Wait {
  enum class Kind { NextFrame, Scaled, Realtime };
  Kind kind;
  float seconds;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled game time (frozen while the time scale is 0). A wait of 0 or less
/// lasts until the next frame.
inline Wait wait(float seconds) { return {Wait::Kind::Scaled, seconds}; }
/// Waits `seconds` of real time, whatever the time scale.
inline Wait waitRealtime(float seconds) { return {Wait::Kind::Realtime, seconds}; }
/// Waits until the next frame's routine phase.
inline Wait nextFrame() { return {Wait::Kind::NextFrame, 0.f}; }

}  // namespace kl
