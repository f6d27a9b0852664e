#include "engine/content/ContentPrefetch.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

namespace kl::prefetch {

namespace {

namespace fs = std::filesystem;

// What the thread holds of one file.
struct Entry {
  enum class Stage { Queued, Working, Done } stage = Stage::Queued;
  std::optional<Json> json;
  std::any prepared;
};

struct State {
  std::vector<std::pair<std::string, Preparer>> preparers;  // set before the thread starts
  std::mutex mutex;
  std::condition_variable done;  // an entry became Done, or the thread ended
  std::map<std::string, Entry> entries;
  bool running = false;
  bool started = false;
#ifndef __EMSCRIPTEN__
  std::thread thread;
#endif

  void wait() {
#ifndef __EMSCRIPTEN__
    if (thread.joinable()) thread.join();
#endif
  }
  ~State() { wait(); }
};

State& state() {
  static State s;
  return s;
}

bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

Preparer preparerOf(const std::string& file) {
  for (const auto& [extension, preparer] : state().preparers)
    if (endsWith(file, extension)) return preparer;
  return nullptr;
}

// Every string value in `j` (not member names).
void strings(const Json& j, std::vector<std::string>& out) {
  if (j.is_string())
    out.push_back(j.get<std::string>());
  else if (j.is_array() || j.is_object())
    for (const Json& item : j) strings(item, out);
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The thread: files are named by their full paths as the content database builds them
// (root / relative path), which is how the loaders will ask for them.
void run(const std::string& root, int scene, const std::vector<std::string>& alsoFiles) {
  State& s = state();
  std::vector<std::string> queue;
  std::set<std::string> seen;
  auto add = [&](std::string file) {
    if (seen.size() >= kMaxFiles || !seen.insert(file).second) return;
    {
      std::lock_guard lock(s.mutex);
      s.entries.try_emplace(file);
    }
    queue.push_back(std::move(file));
  };
  auto fullPath = [&](const std::string& relative) { return (fs::path(root) / relative).string(); };
  auto readJson = [](const std::string& file) -> std::optional<Json> {
    const std::optional<std::string> text = readTextFile(file);
    if (!text) return std::nullopt;
    std::string error;
    return parseJson(*text, error);
  };
  std::vector<std::string> names;
  // Queues the files that the strings of `j` name; the project only for its scene.
  auto follow = [&](const Json& j, bool project) {
    if (project) {
      if (!j.is_object()) return;
      auto scenes = j.find("scenes");
      if (scenes != j.end() && scenes->is_array() && scene >= 0 && static_cast<std::size_t>(scene) < scenes->size() &&
          (*scenes)[static_cast<std::size_t>(scene)].is_string())
        add(fullPath((*scenes)[static_cast<std::size_t>(scene)].get<std::string>()));
      for (const std::string& file : alsoFiles) add(file);
      return;
    }
    names.clear();
    strings(j, names);
    for (const std::string& name : names)
      if (!name.empty() && (endsWith(name, ".json") || preparerOf(name)))
        if (std::string full = fullPath(name); isRegularFile(full)) add(std::move(full));
  };
  const std::string project = fullPath("project.json");
  add(project);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const std::string file = queue[i];  // a copy: add() may grow the queue
    {
      std::lock_guard lock(s.mutex);
      auto it = s.entries.find(file);
      if (it == s.entries.end() || it->second.stage != Entry::Stage::Queued) continue;  // taken already
      it->second.stage = Entry::Stage::Working;
    }
    std::optional<Json> json;
    std::any prepared;
    if (endsWith(file, ".json")) {
      json = readJson(file);
      if (json) follow(*json, file == project);
    } else if (Preparer prepare = preparerOf(file)) {
      prepared = prepare(file);
    }
    std::lock_guard lock(s.mutex);
    Entry& e = s.entries[file];
    e.stage = Entry::Stage::Done;
    e.json = std::move(json);
    e.prepared = std::move(prepared);
    s.done.notify_all();
  }
}

// Takes `file`'s entry: waits while the thread works on it; nullopt when the thread has none
// (or has not started on it: it is then left to the caller).
std::optional<Entry> takeEntry(const std::string& file) {
  State& s = state();
  std::unique_lock lock(s.mutex);
  auto it = s.entries.find(file);
  if (it == s.entries.end()) return std::nullopt;
  s.done.wait(lock, [&] { return it->second.stage != Entry::Stage::Working || !s.running; });
  std::optional<Entry> taken;
  if (it->second.stage == Entry::Stage::Done) taken = std::move(it->second);
  s.entries.erase(it);
  return taken;
}

}  // namespace

void registerPreparer(std::string_view extension, Preparer preparer) {
  for (auto& [e, p] : state().preparers)
    if (e == extension) {
      p = preparer;
      return;
    }
  state().preparers.emplace_back(std::string(extension), preparer);
}

void start(const std::string& contentRoot, int scene, const std::vector<std::string>& alsoFiles) {
#ifndef __EMSCRIPTEN__
  State& s = state();
  if (s.started) return;
  s.started = true;
  s.running = true;
  s.thread = std::thread([root = contentRoot, scene, alsoFiles] {
    try {
      run(root, scene, alsoFiles);
    } catch (...) {
      // Out of memory, most likely: the main thread loads the rest itself.
    }
    State& st = state();
    std::lock_guard lock(st.mutex);
    st.running = false;
    st.done.notify_all();
  });
#else
  (void)contentRoot;
  (void)scene;
  (void)alsoFiles;
#endif
}

std::optional<Json> takeJson(const std::string& file) {
  std::optional<Entry> e = takeEntry(file);
  return e ? std::move(e->json) : std::nullopt;
}

std::any take(const std::string& file) {
  std::optional<Entry> e = takeEntry(file);
  return e ? std::move(e->prepared) : std::any();
}

void finish() { state().wait(); }

void reset() {
  State& s = state();
  s.wait();
  s.entries.clear();
  s.started = false;
}

}  // namespace kl::prefetch
