#include "engine/content/ContentPrefetch.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

namespace kl::prefetch {

namespace {

namespace fs = std::filesystem;

struct State {
  std::vector<std::pair<std::string, Preparer>> preparers;
  // Written by the thread only, read by the main thread only after it joined the thread.
  std::map<std::string, Json> json;
  std::map<std::string, std::any> prepared;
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
    if (seen.size() < kMaxFiles && seen.insert(file).second) queue.push_back(std::move(file));
  };
  auto fullPath = [&](const std::string& relative) { return (fs::path(root) / relative).string(); };
  auto readJson = [&](const std::string& file) -> const Json* {
    const std::optional<std::string> text = readTextFile(file);
    if (!text) return nullptr;
    std::string error;
    std::optional<Json> j = parseJson(*text, error);
    if (!j) return nullptr;
    return &(s.json[file] = std::move(*j));
  };
  const std::string project = fullPath("project.json");
  seen.insert(project);
  if (const Json* p = readJson(project); p && p->is_object())
    if (auto scenes = p->find("scenes"); scenes != p->end() && scenes->is_array() && scene >= 0 &&
                                         static_cast<std::size_t>(scene) < scenes->size() &&
                                         (*scenes)[static_cast<std::size_t>(scene)].is_string())
      add(fullPath((*scenes)[static_cast<std::size_t>(scene)].get<std::string>()));
  for (const std::string& file : alsoFiles) add(file);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const std::string file = queue[i];  // a copy: add() may grow the queue
    if (endsWith(file, ".json")) {
      const Json* j = readJson(file);
      if (!j) continue;
      names.clear();
      strings(*j, names);
      for (const std::string& name : names)
        if (!name.empty() && (endsWith(name, ".json") || preparerOf(name)))
          if (std::string full = fullPath(name); isRegularFile(full)) add(std::move(full));
    } else if (Preparer prepare = preparerOf(file)) {
      std::any result = prepare(file);
      if (result.has_value()) s.prepared[file] = std::move(result);
    }
  }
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
  s.thread = std::thread([root = contentRoot, scene, alsoFiles] {
    try {
      run(root, scene, alsoFiles);
    } catch (...) {
      // Out of memory, most likely: the main thread loads the rest itself.
    }
  });
#else
  (void)contentRoot;
  (void)scene;
  (void)alsoFiles;
#endif
}

std::optional<Json> takeJson(const std::string& file) {
  State& s = state();
  s.wait();
  auto it = s.json.find(file);
  if (it == s.json.end()) return std::nullopt;
  std::optional<Json> j(std::move(it->second));
  s.json.erase(it);
  return j;
}

std::any take(const std::string& file) {
  State& s = state();
  s.wait();
  auto it = s.prepared.find(file);
  if (it == s.prepared.end()) return {};
  std::any result = std::move(it->second);
  s.prepared.erase(it);
  return result;
}

void reset() {
  State& s = state();
  s.wait();
  s.json.clear();
  s.prepared.clear();
  s.started = false;
}

}  // namespace kl::prefetch
