#pragma once

#include <string>
#include <vector>

namespace kl::app {

/// Where the game's content tree is when the command line names none: the working directory's
/// `content/`, then `content/` next to the binary and one and two folders above it (an
/// installed game, and the build tree: build/app/keepline finds the repository's content).
/// A directory counts when it holds project.json.
struct ContentLocation {
  std::string found;                  ///< the directory, or empty when none holds content
  std::vector<std::string> searched;  ///< every directory tried, in order
};

/// Looks for the content tree from the working directory and from the binary at `executable`
/// (empty: the running binary, read from the system).
ContentLocation findContent(const std::string& executable = {});

}  // namespace kl::app
