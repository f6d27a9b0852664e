// Fuzzes the preferences reader: each input is the prefs.json found at launch. The store must
// load without failing and then save and reload what it kept.
#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {
std::unique_ptr<kl::DataDirectory> directory;
std::string root;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root = (fs::temp_directory_path() / ("keepline-fuzz-prefs-" + std::to_string(::getpid()))).string();
  std::string error;
  directory = kl::DataDirectory::open(root, error);
  if (!directory) std::abort();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kl::DiagnosticCapture quiet;
  std::string error;
  for (const auto& e : fs::directory_iterator(root)) fs::remove(e.path());  // kept-aside copies
  directory->write("prefs.json", std::string_view(reinterpret_cast<const char*>(data), size), error);
  kl::Preferences prefs(*directory);
  prefs.setInt("fuzz", 1);  // writes back everything it kept; the reload must read it whole
  kl::Preferences again(*directory);
  const bool damagedFirst = directory->existsAny("prefs.json.damaged-1");
  // What the store wrote must read back whole: never a second damaged copy, never a lost key.
  if (again.getInt("fuzz") != 1 || directory->existsAny(damagedFirst ? "prefs.json.damaged-2" : "prefs.json.damaged-1"))
    std::abort();
  return 0;
}
