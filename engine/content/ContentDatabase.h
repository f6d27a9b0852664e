#pragma once

#include "engine/content/ContentErrors.h"
#include "engine/core/Engine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

class DataAsset;
class Resource;
class Scene;
class Template;

/// What content/project.json declares: the 32 physics layers, the tags and the build list.
struct Project {
  std::vector<std::string> layers;  // 32 names, "" for unused
  std::vector<std::string> tags;
  std::vector<std::string> scenes;  // build list: file paths under the content root
  /// Layer index by name, or -1.
  int layer(std::string_view name) const;
  bool hasTag(std::string_view tag) const;
};

/// The content of one run, read from a content root directory: the project, data assets,
/// resources (templates, sprites, sounds, fonts) and scenes. Assets and resources are loaded
/// once, on first reference, and shared by every scene; templates are built into a prototype
/// scene that never runs. It is the engine's SceneSource: scenes are built from the build list.
///
/// Every loading call reports problems into a ContentErrors list with file and JSON path; a
/// scene with any error is not returned.
class ContentDatabase : public SceneSource {
 public:
  /// One scene of the build list as checkAll hands it to a build-list check.
  struct BuiltScene {
    std::string path;
    Scene* scene;
  };
  /// A rule no single scene can state (every scene carries the same persister): given the
  /// build list's scenes, built and not started, in build order; reports into the errors.
  using BuildListCheck = std::function<void(const std::vector<BuiltScene>&, ContentErrors&)>;
  /// Adds a check that every checkAll runs (process-wide; game types add theirs at start-up).
  static void addBuildListCheck(BuildListCheck check);
  /// Files that load other files (templates including templates, assets referring to assets)
  /// may chain at most this deep; each level costs stack while the chain is read.
  static constexpr std::size_t kMaxNesting = 32;

  ContentDatabase(Engine& engine, std::string root);
  ~ContentDatabase() override;

  const std::string& root() const { return root_; }
  /// Reads project.json. False (with errors) if it is missing or malformed.
  bool loadProject(ContentErrors& errors);
  const Project& project() const { return project_; }

  /// The data asset in `path` (relative to the root), loading it on first use.
  DataAsset* asset(const std::string& path, ContentErrors& errors);
  /// The resource of `kind` in `path`, loading it on first use.
  Resource* resource(std::string_view kind, const std::string& path, ContentErrors& errors);
  Template* templateAt(const std::string& path, ContentErrors& errors);

  /// Builds the scene file at `path` (not started).
  std::unique_ptr<Scene> buildScene(const std::string& path, int buildIndex, ContentErrors& errors);

  // SceneSource: errors are printed as diagnostics and the scene is not built.
  int sceneCount() const override { return static_cast<int>(project_.scenes.size()); }
  std::unique_ptr<Scene> buildScene(Engine& engine, int index) override;

  /// Checks the whole tree: project, every scene, template and asset file under the root, then
  /// the build-list checks when every scene of the build list builds.
  void checkAll(ContentErrors& errors);

  Engine& engine() { return engine_; }
  Scene& prototypes() { return *prototypes_; }
  /// Full filesystem path of a content path.
  std::string fullPath(const std::string& path) const;

 private:
  struct Failed {};
  Engine& engine_;
  std::string root_;
  Project project_;
  std::unique_ptr<Scene> prototypes_;
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> assets_;
  std::map<std::string, std::unique_ptr<Resource>, std::less<>> resources_;
  std::map<std::string, std::string, std::less<>> failed_;  // path -> kind, reported once
  std::vector<std::string> loadingTemplates_;               // to refuse template cycles
  std::vector<std::string> loading_;                        // assets and templates being read
};

}  // namespace kl
