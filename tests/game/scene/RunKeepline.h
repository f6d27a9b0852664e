#pragma once

// keepline's own run loop in the test's process, headless on the source tree's content: its exit
// code and what it printed (hash lines, the log with log = "-").

#include "app/CommandLine.h"
#include "app/Run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kl::test {

struct RunResult {
  int code = 0;
  std::string out;
};

inline RunResult runKeepline(app::Options o) {
  o.headless = true;
  o.content = KL_SOURCE_DIR "/content";
  testing::internal::CaptureStdout();
  const int code = app::run(o);
  std::fflush(stdout);
  return {code, testing::internal::GetCapturedStdout()};
}

}  // namespace kl::test
