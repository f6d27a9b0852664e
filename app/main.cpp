/*
 * Turns the command line into options, settles where the content lies and hands over to run, whose
 * result becomes the exit code.
 */
#include "app/CommandLine.h"
#include "app/ContentLocation.h"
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
  // Requested help goes to stdout and succeeds, while a bad argument prints the same usage to
  // stderr and fails.
  if (options->help) {
    std::printf("%s", kl::app::kUsage);
    return kl::app::kExitOk;
  }
  kl::app::Options o = *options;
  // An explicit content folder skips the search altogether.
  if (!o.contentGiven) {
    const kl::app::ContentLocation where = kl::app::findContent();
    if (where.found.empty()) {
      std::fprintf(stderr, "keepline: cannot find the game's content (a folder with project.json); looked in:\n");
      for (const std::string& dir : where.searched) std::fprintf(stderr, "  %s\n", dir.c_str());
      std::fprintf(stderr, "name it with --content DIR\n");
      return kl::app::kExitFailed;
    }
    o.content = where.found;
  }
  return kl::app::run(o);
}
