/*
 * Turns the JSON files under a content root into shared assets, resources and scenes. A load goes
 * from the caches and the record of failed paths to the file, whose members are read through a
 * ReadContext that carries this database, so one file can load others while it is being read.
 * Success is judged by comparing the error count before and after, so an error added by a nested
 * load also fails the file that asked for it. loadProject() has to run before scenes are built by
 * index, since it fills the build list.
 */
#include "engine/content/ContentDatabase.h"

#include "engine/content/ContentPrefetch.h"
#include "engine/content/ContentReader.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Resource.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <filesystem>

namespace kl {

namespace fs = std::filesystem;

// Unused slots hold "", so empty names are skipped and layer("") gives -1 rather than the first
// free slot.
int Project::layer(std::string_view name) const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (!layers[i].empty() && layers[i] == name) return static_cast<int>(i);
  return -1;
}

// "Untagged" is accepted even when the project does not declare it.
bool Project::hasTag(std::string_view tag) const {
  return tag == "Untagged" || std::find(tags.begin(), tags.end(), tag) != tags.end();
}

ContentDatabase::ContentDatabase(Engine& engine, std::string root)
    : engine_(engine), root_(std::move(root)), prototypes_(std::make_unique<Scene>(engine, "prototypes")) {}

ContentDatabase::~ContentDatabase() {
  // Prototypes may refer to assets and resources: drop them first.
  prototypes_.reset();
  resources_.clear();
  assets_.clear();
}

// The prefetch thread builds its keys with the same expression; a different spelling of the path
// here would miss its entries.
std::string ContentDatabase::fullPath(const std::string& path) const { return (fs::path(root_) / path).string(); }

namespace {

std::optional<Json> loadJsonFile(const ContentDatabase& db, const std::string& path, ContentErrors& errors) {
  // Taking a prefetched document removes it from the prefetch. If there is none, or it could not
  // be read or parsed, the file is read again below, which also yields the error text.
  if (std::optional<Json> ready = prefetch::takeJson(db.fullPath(path))) return ready;
  std::string why;
  const std::optional<std::string> text = readTextFile(db.fullPath(path), &why);
  if (!text) {
    errors.add(path, "", why);
    return std::nullopt;
  }
  std::string error;
  std::optional<Json> j = parseJson(*text, error);
  if (!j) errors.add(path, "", error);
  return j;
}

// An absent optional list succeeds and leaves `out` as it was. A bad entry ends the reading but
// keeps the strings before it: ["a", 3, "b"] leaves {"a"} and reports index 1.
bool readStringList(const Json& j, const char* key, std::vector<std::string>& out, const std::string& file,
                    ContentErrors& errors, bool required) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) errors.add(file, std::string("/") + key, "missing");
    return !required;
  }
  if (!it->is_array()) {
    errors.add(file, std::string("/") + key, std::string("expected a list of strings, found ") + jsonKind(*it));
    return false;
  }
  out.clear();
  for (std::size_t i = 0; i < it->size(); ++i) {
    if (!(*it)[i].is_string()) {
      errors.add(file, std::string("/") + key + "/" + std::to_string(i),
                 std::string("expected a string, found ") + jsonKind((*it)[i]));
      return false;
    }
    out.push_back((*it)[i].get<std::string>());
  }
  return true;
}

// The non-throwing query: a name too long for the file system is simply not a file here.
bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Called before `path` is pushed: with 31 files open one more may start, with 32 open it is
// refused. front() is valid there because the list is then not empty.
bool canNest(const std::vector<std::string>& loading, const std::string& path, ContentErrors& errors) {
  if (loading.size() < ContentDatabase::kMaxNesting) return true;
  errors.add(path, "",
             "files refer to each other more than " + std::to_string(ContentDatabase::kMaxNesting) +
                 " deep (the chain starts at \"" + loading.front() + "\")");
  return false;
}

// Marks a file as being read for as long as it is in scope.
struct Nesting {
  std::vector<std::string>& loading;
  Nesting(std::vector<std::string>& l, const std::string& path) : loading(l) { loading.push_back(path); }
  // Runs on every way out of the scope, so the early returns of the loaders need no cleanup of
  // their own.
  ~Nesting() { loading.pop_back(); }
};

}  // namespace

bool ContentDatabase::loadProject(ContentErrors& errors) {
  const std::size_t before = errors.size();
  std::optional<Json> j = loadJsonFile(*this, "project.json", errors);
  if (!j) return false;
  if (!j->is_object()) {
    errors.add("project.json", "", std::string("expected an object, found ") + jsonKind(*j));
    return false;
  }
  for (auto it = j->begin(); it != j->end(); ++it)
    if (it.key() != "layers" && it.key() != "tags" && it.key() != "scenes")
      errors.add("project.json", "/" + it.key(), "unknown member (layers, tags, scenes)");
  readStringList(*j, "layers", project_.layers, "project.json", errors, true);
  readStringList(*j, "tags", project_.tags, "project.json", errors, false);
  readStringList(*j, "scenes", project_.scenes, "project.json", errors, true);
  if (project_.layers.size() > 32) errors.add("project.json", "/layers", "at most 32 layers");
  // Pads a short list with empty names and cuts a long one, so indexes 0 to 31 are valid from here
  // on. checkAll() also takes a non-empty list as the sign that the project was parsed.
  project_.layers.resize(32);
  // The same rules as the physics layers apply when the run starts, so a check finds what the
  // run would refuse.
  for (std::size_t i = 0; i < project_.layers.size(); ++i) {
    const std::string& n = project_.layers[i];
    const std::string at = "/layers/" + std::to_string(i);
    if (i == 2 && !n.empty() && n != "Ignore Raycast")
      errors.add("project.json", at, "layer 2 is reserved for \"Ignore Raycast\", found \"" + n + "\"");
    // Compares with earlier slots only, so a pair is reported once, at the later one: for ["A",
    // "B", "", "A"] the error is at /layers/3 and names layer 0.
    for (std::size_t k = 0; k < i && !n.empty(); ++k)
      if (project_.layers[k] == n) {
        errors.add("project.json", at, "\"" + n + "\" already names layer " + std::to_string(k));
        break;
      }
  }
  for (std::size_t i = 0; i < project_.scenes.size(); ++i)
    if (!isRegularFile(fullPath(project_.scenes[i])))
      errors.add("project.json", "/scenes/" + std::to_string(i), "scene file \"" + project_.scenes[i] + "\" not found");
  return errors.size() == before;
}

DataAsset* ContentDatabase::asset(const std::string& path, ContentErrors& errors) {
  if (auto it = assets_.find(path); it != assets_.end()) return it->second.get();
  // A failed file has had its errors reported, so further requests get null without reading it or
  // reporting again.
  if (failed_.count(path)) return nullptr;
  // This refusal is not recorded in failed_: it depends on how deep the caller is, and the same
  // file may load through a shorter chain.
  if (!canNest(loading_, path, errors)) return nullptr;
  Nesting nesting(loading_, path);
  const std::size_t before = errors.size();
  std::optional<Json> j = loadJsonFile(*this, path, errors);
  if (!j) {
    failed_[path] = "asset";
    return nullptr;
  }
  // `type` is looked up in objects only. For other kinds the test below stops at is_object(),
  // before the iterator is used.
  auto type = j->is_object() ? j->find("type") : j->end();
  if (!j->is_object() || type == j->end() || !type->is_string()) {
    errors.add(path, "/type", "a data asset file is an object with a \"type\"");
    failed_[path] = "asset";
    return nullptr;
  }
  const AssetType* at = TypeRegistry::instance().findAsset(type->get<std::string>());
  if (!at) {
    errors.add(path, "/type", "unknown data asset type \"" + type->get<std::string>() + "\"");
    failed_[path] = "asset";
    return nullptr;
  }
  std::unique_ptr<DataAsset> a = at->create();
  a->path_ = path;
  a->typeName_ = *at->name;
  DataAsset* raw = a.get();
  assets_[path] = std::move(a);  // cached before its fields are read, so cycles resolve
  ReadContext ctx{*this, errors, path};
  // `raw` travels as void* and is cast back to DataAsset*, the type it had, which is what makes
  // the cast valid.
  readFields(*j, [](void* o, Fields& f) { static_cast<DataAsset*>(o)->fields(f); }, raw, raw->typeName(), "", ctx,
             {"type"});
  if (errors.size() != before) {
    assets_.erase(path);
    failed_[path] = "asset";
    return nullptr;
  }
  // Reached when reading the fields added no error. In a cycle where A refers to B and B to A, B
  // gets this call while A's fields are still being read.
  raw->loaded();
  return raw;
}

Template* ContentDatabase::templateAt(const std::string& path, ContentErrors& errors) {
  // Templates share the map with other resources, so the cast gives null if the path is cached as
  // something else.
  if (auto it = resources_.find(path); it != resources_.end()) return dynamic_cast<Template*>(it->second.get());
  if (failed_.count(path)) return nullptr;
  // A template enters the cache only when complete, so a cycle has to be caught here. If A
  // includes B and B includes A, the second request for A adds an error, and that makes B and then
  // A fail.
  if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), path) != loadingTemplates_.end()) {
    errors.add(path, "", "template includes itself");
    return nullptr;
  }
  if (!canNest(loading_, path, errors)) return nullptr;
  const std::size_t before = errors.size();
  std::optional<Json> j = loadJsonFile(*this, path, errors);
  if (!j) {
    failed_[path] = "template";
    return nullptr;
  }
  loadingTemplates_.push_back(path);
  Nesting nesting(loading_, path);
  ReadContext ctx{*this, errors, path, prototypes_.get()};
  GameObject* root = nullptr;
  if (!j->is_object()) {
    errors.add(path, "", "a template file is one root object");
  } else {
    root = readObject(*j, "", nullptr, ctx);
    // References inside a template are paths from its root.
    for (auto& r : ctx.refs) r.base = root;
    for (auto& c : ctx.calls) c.base = root;
    if (root) resolvePending(ctx);
  }
  loadingTemplates_.pop_back();
  if (!root || errors.size() != before) {
    // The objects were created in the prototype scene, which outlives this call, so a failed
    // template has to take its root out again.
    if (root) prototypes_->removeNow(*root);
    failed_[path] = "template";
    return nullptr;
  }
  auto t = std::make_unique<Template>(root);
  t->setPath(path);
  Template* raw = t.get();
  resources_[path] = std::move(t);
  return raw;
}

Resource* ContentDatabase::resource(std::string_view kind, const std::string& path, ContentErrors& errors) {
  if (kind == Template::kResourceKind) return templateAt(path, errors);
  if (auto it = resources_.find(path); it != resources_.end()) return it->second.get();
  if (failed_.count(path)) return nullptr;
  ResourceLoader loader = findResourceLoader(kind);
  if (!loader) {
    // Not recorded in failed_, so each request for a kind without a loader reports it again.
    errors.add(path, "", "no loader for resources of kind \"" + std::string(kind) + "\"");
    return nullptr;
  }
  const std::string full = fullPath(path);
  std::string error;
  // The loader is not called when the path is no regular file; `error` then stays empty, which
  // selects the "file not found" text below.
  std::unique_ptr<Resource> r = isRegularFile(full) ? loader(full, error) : nullptr;
  if (!r) {
    errors.add(path, "", error.empty() ? "file not found" : error);
    failed_[path] = std::string(kind);
    return nullptr;
  }
  r->setPath(path);
  Resource* raw = r.get();
  resources_[path] = std::move(r);
  return raw;
}

std::unique_ptr<Scene> ContentDatabase::buildScene(const std::string& path, int buildIndex, ContentErrors& errors) {
  // The list may already hold errors from other files, so only those added from here on decide the
  // result.
  const std::size_t before = errors.size();
  // The scene is named after its file without folder or extension: "scenes/level1.json" gives
  // "level1".
  const std::string name = fs::path(path).stem().string();
  auto scene = std::make_unique<Scene>(engine_, name, buildIndex);
  std::vector<std::string> chain{path};
  readSceneFile(path, *scene, errors, chain);
  if (errors.size() != before) return nullptr;
  return scene;
}

// Reads one scene file and, by recursion, its bases into the same scene. Each level has its own
// ReadContext, so errors name the file they are in and its references are resolved before the file
// that builds on it adds its objects.
void ContentDatabase::readSceneFile(const std::string& path, Scene& scene, ContentErrors& errors,
                                    std::vector<std::string>& chain) {
  std::optional<Json> j = loadJsonFile(*this, path, errors);
  if (!j) return;
  auto objects = j->is_object() ? j->find("objects") : j->end();
  if (!j->is_object() || objects == j->end() || !objects->is_array()) {
    errors.add(path, "/objects", "a scene file is {\"objects\": [...]}");
    return;
  }
  for (auto it = j->begin(); it != j->end(); ++it)
    if (it.key() != "objects" && it.key() != "base" && it.key() != "overrides")
      errors.add(path, "/" + it.key(), "unknown member (a scene has \"objects\", \"base\" and \"overrides\")");
  ReadContext ctx{*this, errors, path, &scene};
  // The base scene's objects come first, its references resolved within it; this file adds its
  // own objects and changes the base's by scene path.
  if (auto b = j->find("base"); b != j->end()) {
    if (!b->is_string()) {
      errors.add(path, "/base", std::string("expected a scene file path, found ") + jsonKind(*b));
    } else if (checkContentPath(b->get<std::string>(), "/base", ctx)) {
      const std::string base = b->get<std::string>();
      // `chain` starts with the scene being built. If level2 builds on level1 and level1 on
      // level2, the chain is {level2, level1} when level2 is found again, and the recursion stops.
      if (std::find(chain.begin(), chain.end(), base) != chain.end()) {
        errors.add(path, "/base", "scene \"" + base + "\" builds on itself");
      } else if (canNest(loading_, base, errors)) {
        // A chain of bases counts toward the same nesting bound as assets and templates.
        Nesting nesting(loading_, base);
        chain.push_back(base);
        readSceneFile(base, scene, errors, chain);
        chain.pop_back();
      }
    }
  }
  for (std::size_t i = 0; i < objects->size(); ++i)
    readObject((*objects)[i], "/objects/" + std::to_string(i), nullptr, ctx);
  // Applied after the base and this file's objects exist, since the paths are looked up in the
  // scene itself.
  if (auto o = j->find("overrides"); o != j->end())
    applyOverrides(
        *o, [&scene](const std::string& p) { return scene.find(p); }, "/overrides", ctx);
  // Comes last so that references can point to objects listed later in the file.
  resolvePending(ctx);
}

// An index outside the build list gives null without a diagnostic. The scene is built for the
// engine given to the constructor, not for the argument.
std::unique_ptr<Scene> ContentDatabase::buildScene(Engine&, int index) {
  if (index < 0 || index >= sceneCount()) return nullptr;
  ContentErrors errors;
  std::unique_ptr<Scene> s = buildScene(project_.scenes[index], index, errors);
  for (const ContentError& e : errors.all()) diagnostic(e.text());
  return s;
}

namespace {
std::vector<ContentDatabase::BuildListCheck>& buildListChecks() {
  // Being local, the list is created on first use, so checks can be added during static
  // initialization in any order.
  static std::vector<ContentDatabase::BuildListCheck> checks;
  return checks;
}
}  // namespace

void ContentDatabase::addBuildListCheck(BuildListCheck check) { buildListChecks().push_back(std::move(check)); }

void ContentDatabase::checkAll(ContentErrors& errors) {
  // A project that parsed but has problems (a missing scene file) still lets the rest be checked.
  if (!loadProject(errors) && project_.layers.empty()) return;
  auto each = [&](const char* dir, auto&& fn) {
    const fs::path base = fs::path(root_) / dir;
    std::error_code ec;
    if (!fs::is_directory(base, ec)) return;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec) && it->path().extension() == ".json")
        files.push_back(it->path().lexically_relative(root_).generic_string());
    if (ec) errors.add(dir, "", "cannot list the folder: " + ec.message());
    // Directory iteration has no specified order; sorting keeps the order of errors the same from
    // run to run.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) fn(f);
  };
  each("assets", [&](const std::string& f) { asset(f, errors); });
  each("templates", [&](const std::string& f) { templateAt(f, errors); });
  // Built for the errors alone: the scene is dropped at once, and -1 stands in for a build index
  // because the file may not be in the build list.
  each("scenes", [&](const std::string& f) { buildScene(f, -1, errors); });
  if (buildListChecks().empty() || !errors.empty()) return;
  // The file pass has reported every problem of these scenes already; build them once more
  // only to hand them to the checks.
  std::vector<std::unique_ptr<Scene>> built;
  std::vector<BuiltScene> list;
  for (std::size_t i = 0; i < project_.scenes.size(); ++i) {
    ContentErrors again;
    built.push_back(buildScene(project_.scenes[i], static_cast<int>(i), again));
    if (!built.back()) return;
    list.push_back({project_.scenes[i], built.back().get()});
  }
  for (const BuildListCheck& check : buildListChecks()) check(list, errors);
}

}  // namespace kl
