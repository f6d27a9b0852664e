// Fuzzes the script reader with every action the binary defines.
#include "app/Run.h"
#include "app/Script.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kl::app::registerAllTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kl::app::Script script;
  std::string error;
  script.parse(std::string(reinterpret_cast<const char*>(data), size), error);
  return 0;
}
