#pragma once

#include "engine/content/Json.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kl {
class Engine;
}

namespace kl::app {

/// A test script: a JSON list of timed actions, `at` in real seconds since the start
/// ({"at": 1.0, "print": "HUD/Coins"}). Before each frame, every action that is due fires, in
/// file order; input actions feed the same input path as a real finger. Actions that span
/// several frames (a drag) leave an ongoing step that runs before each later frame until done.
/// An entry with `"every": seconds` fires again at that period (at most once a frame) until the
/// run ends, so a test that drives the window from outside can watch a value change.
class Script {
 public:
  /// An action's work for the frames after the one it fired in; returns false when done.
  using Ongoing = std::function<bool(Engine&, double now, std::string& error)>;
  struct Action {
    /// Checks the action's value before the run starts.
    std::function<bool(const Json& value, std::string& error)> check;
    /// Fires the action; false with `error` if it failed (the run fails).
    std::function<bool(Engine&, const Json& value, Script& script, std::string& error)> fire;
  };

  /// Makes an action available to scripts (modules with input or rendering add theirs).
  static void define(const std::string& name, Action action);
  /// Action names scripts may use once the module that serves them is built.
  static bool isKnownButUnavailable(const std::string& name);

  /// Reads and checks a script file; false with a message naming the entry on a problem.
  bool load(const std::string& file, std::string& error);
  bool parse(const std::string& text, std::string& error);
  /// Fires what is due at `now` and runs ongoing steps; false with `error` on failure.
  bool fireDue(Engine& engine, double now, std::string& error);
  /// Nothing is left to fire (a repeating entry never finishes).
  bool finished() const { return next_ >= entries_.size() && ongoing_.empty() && repeating_.empty(); }
  void addOngoing(Ongoing step) { ongoing_.push_back(std::move(step)); }

 private:
  struct Entry {
    double at;
    std::string action;
    std::shared_ptr<const Json> value;  // incomplete here: json.hpp stays out of headers
    std::size_t index;
    double every = 0;  // 0: fires once
  };
  static std::map<std::string, Action>& actions();
  bool fire(Engine& engine, const Entry& e, std::string& error);
  std::vector<Entry> entries_;
  std::vector<Entry> repeating_;  // fired at least once; `at` is when they fire next
  std::size_t next_ = 0;
  std::vector<Ongoing> ongoing_;
};

/// Defines the actions every build has: key, print, quit.
void defineCoreScriptActions();

}  // namespace kl::app
