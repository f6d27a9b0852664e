#pragma once

#include "app/CommandLine.h"

namespace kl::app {

/// Exit codes of keepline.
enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitBadArguments = 2 };

/// Registers every engine and game type with the type registry (idempotent).
void registerAllTypes();

/// Runs keepline with parsed options and returns the process exit code.
int run(const Options& options);

}  // namespace kl::app
