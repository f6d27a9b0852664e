/*
 * Builds a list of candidate content directories and stops at the first that holds project.json,
 * noting each one tried on the way.
 */
#include "app/ContentLocation.h"

#include <filesystem>
#include <system_error>

namespace kl::app {

namespace fs = std::filesystem;

ContentLocation findContent(const std::string& executable) {
  ContentLocation where;
  std::error_code ec;
  std::vector<fs::path> tries{fs::path("content")};
  // The error_code form gives an empty path when the link cannot be read, so only the working
  // directory's candidate remains.
  fs::path exe = executable.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(executable);
  if (!exe.empty()) {
    const fs::path dir = fs::absolute(exe, ec).parent_path();
    tries.push_back(dir / "content");
    tries.push_back(dir.parent_path() / "content");
    tries.push_back(dir.parent_path().parent_path() / "content");
  }
  for (const fs::path& p : tries) {
    const std::string shown = p.lexically_normal().string();
    where.searched.push_back(shown);
    if (fs::is_regular_file(p / "project.json", ec)) {
      where.found = shown;
      break;
    }
  }
  return where;
}

}  // namespace kl::app
