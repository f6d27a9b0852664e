#include "app/CommandLine.h"
#include "app/Run.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = kl::app::parseCommandLine(args, error);
  if (!options) {
    std::fprintf(stderr, "keepline: %s\n%s", error.c_str(), kl::app::kUsage);
    return kl::app::kExitBadArguments;
  }
  if (options->help) {
    std::printf("%s", kl::app::kUsage);
    return kl::app::kExitOk;
  }
  return kl::app::run(*options);
}
