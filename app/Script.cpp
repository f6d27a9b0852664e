/*
 * Turns a JSON list of timed actions into entries sorted by time and fires them as the run's clock
 * passes them. The kinds of action live in one table shared by all scripts, each with a check for
 * its value and a function that fires it. They must be defined before a script is parsed, because
 * an unknown name fails the parse. The run loop then calls fireDue() with the unscaled time just
 * before the engine's frame, so input an action injects is seen in that same frame. A false return
 * carries a message and ends the run.
 */
#include "app/Script.h"

#include "app/Selector.h"
#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace kl::app {

// The table is built on first use, so defining an action does not depend on the order in which
// static objects are initialized.
std::map<std::string, Script::Action>& Script::actions() {
  static std::map<std::string, Action> a;
  return a;
}

// Defining a name again replaces the earlier action.
void Script::define(const std::string& name, Action action) { actions()[name] = std::move(action); }

// Only chooses the wording of parse()'s error; once the action is defined this is false.
bool Script::isKnownButUnavailable(const std::string& name) {
  static const char* const later[] = {"screenshot"};
  return !actions().count(name) &&
         std::any_of(std::begin(later), std::end(later), [&](const char* n) { return name == n; });
}

bool Script::load(const std::string& file, std::string& error) {
  std::string why;
  const std::optional<std::string> text = readTextFile(file, &why);
  if (!text) {
    error = "script '" + file + "' cannot be read: " + why;
    return false;
  }
  if (!parse(*text, error)) {
    error = "script '" + file + "': " + error;
    return false;
  }
  return true;
}

bool Script::parse(const std::string& text, std::string& error) {
  std::optional<Json> j = parseJson(text, error);
  if (!j) return false;
  if (!j->is_array()) {
    error = "a script is a JSON list of actions";
    return false;
  }
  entries_.clear();
  repeating_.clear();
  for (std::size_t i = 0; i < j->size(); ++i) {
    const Json& e = (*j)[i];
    const std::string where = "entry " + std::to_string(i) + ": ";
    if (!e.is_object()) {
      error = where + "expected an object {\"at\": seconds, action: value}";
      return false;
    }
    auto at = e.find("at");
    if (at == e.end() || !at->is_number() || at->get<double>() < 0) {
      error = where + "needs \"at\": a time in seconds (0 or more)";
      return false;
    }
    double every = 0;
    if (auto ev = e.find("every"); ev != e.end()) {
      if (!ev->is_number() || ev->get<double>() <= 0) {
        error = where + "\"every\" needs a period in seconds (more than 0)";
        return false;
      }
      every = ev->get<double>();
    }
    std::string action;
    for (auto it = e.begin(); it != e.end(); ++it) {
      if (it.key() == "at" || it.key() == "every") continue;
      if (!action.empty()) {
        error = where + "has two actions, \"" + action + "\" and \"" + it.key() + "\"";
        return false;
      }
      action = it.key();
    }
    if (action.empty()) {
      error = where + "names no action";
      return false;
    }
    auto def = actions().find(action);
    if (def == actions().end()) {
      error =
          where + (isKnownButUnavailable(action) ? "the action \"" + action + "\" is not available in this build yet"
                                                 : "unknown action \"" + action + "\"");
      return false;
    }
    // Values are checked here, so a bad one stops the run at loading and not when its time comes.
    // An action without a check takes any value.
    std::string why;
    if (def->second.check && !def->second.check(e[action], why)) {
      error = where + "\"" + action + "\": " + why;
      return false;
    }
    // Copies of an entry, in the sort and in the repeat list, share one JSON value. The index is
    // the position in the file, kept so that errors name the right entry after sorting.
    entries_.push_back({at->get<double>(), action, std::make_shared<const Json>(e[action]), i, every});
  }
  // Stable: actions due at the same moment fire in file order.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
  next_ = 0;
  return true;
}

bool Script::fireDue(Engine& engine, double now, std::string& error) {
  // Ongoing steps first: they belong to actions that fired in earlier frames.
  std::vector<Ongoing> steps;
  // Steps added during the walk land in the emptied member list, not in the one being walked, and
  // first run on the next call.
  steps.swap(ongoing_);
  for (Ongoing& step : steps) {
    std::string why;  // the caller's string may already hold an earlier, harmless message
    // False with no message means the step is done and is dropped; false with a message is a
    // failure.
    if (!step(engine, now, why)) {
      if (!why.empty()) {
        error = why;
        return false;
      }
      continue;
    }
    ongoing_.push_back(std::move(step));
  }
  constexpr double kEpsilon = 1e-6;  // frame times summed in floats land just short of whole values
  while (next_ < entries_.size() && entries_[next_].at <= now + kEpsilon) {
    const Entry& e = entries_[next_++];
    if (!fire(engine, e, error)) return false;
    if (e.every > 0) repeating_.push_back(e);
  }
  // Repeats after the entries due now; a slow frame fires each at most once.
  for (Entry& e : repeating_) {
    // `at` holds the last due time, so repeats keep to the schedule whatever the frame times. With
    // at 2, every 0.5 and now 3.7, it moves to 3.5 and fires once. An entry first fired in this
    // call can fire again here if a whole period has already passed.
    if (e.at + e.every > now + kEpsilon) continue;
    while (e.at + e.every <= now + kEpsilon) e.at += e.every;
    if (!fire(engine, e, error)) return false;
  }
  return true;
}

bool Script::fire(Engine& engine, const Entry& e, std::string& error) {
  std::string why;
  // parse() accepted only defined names, so this lookup finds its action.
  if (actions()[e.action].fire(engine, *e.value, *this, why)) return true;
  error =
      "script entry " + std::to_string(e.index) + " (\"" + e.action + "\" at " + std::to_string(e.at) + " s): " + why;
  return false;
}

void defineCoreScriptActions() {
  Script::define("key", {[](const Json& v, std::string& error) {
                           if (v.is_string() && !v.get<std::string>().empty()) return true;
                           error = "needs a key name such as \"A\" or \"Escape\"";
                           return false;
                         },
                         [](Engine& engine, const Json& v, Script&, std::string&) {
                           engine.input().keysPressed.push_back(v.get<std::string>());
                           return true;
                         }});
  Script::define("print", {&checkSelector, [](Engine& engine, const Json& v, Script&, std::string& error) {
                             GameObject* o = resolveSelector(engine.scene(), v, error);
                             if (!o) return false;
                             const std::string* text = displayedText(*o);
                             // The text is printed as JSON, so line breaks in it stay escaped on
                             // the one line, and a bare null means the object shows no text.
                             std::printf("print %s active=%s text=%s\n", o->path().c_str(),
                                         o->activeInHierarchy() ? "true" : "false",
                                         text ? Json(*text).dump().c_str() : "null");
                             std::fflush(stdout);
                             return true;
                           }});
  Script::define("quit", {[](const Json& v, std::string& error) {
                            if (v.is_boolean()) return true;
                            error = "needs true";
                            return false;
                          },
                          [](Engine& engine, const Json& v, Script&, std::string&) {
                            // False is accepted and does nothing. Other actions due in the same
                            // call still fire before the run loop sees the request.
                            if (v.get<bool>()) engine.requestQuit();
                            return true;
                          }});
}

}  // namespace kl::app
