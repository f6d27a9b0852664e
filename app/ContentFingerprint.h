#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kl::app {

/// What a battle is played on, as one number: a hash over the content files that make its rules
/// (project.json, every template, asset, material and base scene: every `.json` of the content
/// tree) and the level's own scene file, each with its path. The other scenes of the build list
/// are left out, so a change to one level leaves the journals of the others good. A journal keeps
/// the fingerprint of its battle; a different one means the game was updated in between, and the
/// journal would not replay the same battle.
class ContentFingerprint {
 public:
  /// `scenes`: the build list (content paths, as project.json names them).
  ContentFingerprint(std::string root, std::vector<std::string> scenes)
      : root_(std::move(root)), scenes_(std::move(scenes)) {}

  /// The fingerprint of the battle of build-list scene `index` (0 for an index not in the list).
  /// The rules' part is read once per run, each scene's file once.
  std::uint64_t of(int index);

 private:
  std::string root_;
  std::vector<std::string> scenes_;
  std::optional<std::uint64_t> rules_;
  std::map<int, std::uint64_t> scenesDone_;
};

/// Sixteen hex digits, as the diagnostics name a fingerprint.
std::string fingerprintText(std::uint64_t fingerprint);

}  // namespace kl::app
