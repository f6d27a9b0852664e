// Fuzzes the content reader: each input is one JSON file in a content tree that also holds the
// shipped content, read as a data asset, a template and a scene in turn (each with a fresh
// database, so nothing is cached between inputs), and as the project file of an empty tree.
#include "app/Run.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string root, projectRoot;

void makeRoot() {
  root = (fs::temp_directory_path() / ("keepline-fuzz-content-" + std::to_string(::getpid()))).string();
  fs::create_directories(root);
  projectRoot = root + "-project";
  fs::create_directories(projectRoot);
  // The shipped folders by link: the fuzzed file may refer to real assets and templates.
  for (const auto& e : fs::directory_iterator(fs::path(KEEPLINE_SOURCE_DIR) / "content")) {
    std::error_code ec;
    fs::create_symlink(e.path(), fs::path(root) / e.path().filename(), ec);
  }
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::remove_all(projectRoot, ec);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kl::app::registerAllTypes();
  makeRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(root + "/fuzz.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  kl::DiagnosticCapture quiet;
  kl::Engine engine;
  std::ofstream(projectRoot + "/project.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    kl::ContentDatabase db(engine, projectRoot);
    kl::ContentErrors errors;
    db.loadProject(errors);
  }
  for (int kind = 0; kind < 3; ++kind) {
    kl::ContentDatabase db(engine, root);
    kl::ContentErrors errors;
    if (kind == 0) db.asset("fuzz.json", errors);
    if (kind == 1) db.templateAt("fuzz.json", errors);
    if (kind == 2) db.buildScene("fuzz.json", -1, errors);
    for (const kl::ContentError& e : errors.all()) (void)e.text();
  }
  return 0;
}
