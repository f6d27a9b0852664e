// Command-line values are checked like content: a value the run could not use is refused with
// the option's name, never taken as a default or cast past its range.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace kl::app {
namespace {

// One command line that must be refused. The message is only a part of the expected error, so the
// rest of the wording may change freely.
struct BadArgs {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

// GoogleTest picks this overload up by argument type and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

class CommandLineErrors : public ::testing::TestWithParam<BadArgs> {};

TEST_P(CommandLineErrors, AreRefusedNamingTheOption) {
  std::string error;
  EXPECT_FALSE(parseCommandLine(GetParam().args, error));
  // A refusal alone is not enough: the error must also name the right option, and the full text is
  // printed when it does not.
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Several values would look valid if cut to 32 bits: 4294967296 is 2^32 and would become scene 0,
// and 4294967312 would become a width of 16. 1e400 is beyond a double's range, and 10 seconds at a
// step of 1e-300 would need 1e301 frames.
const BadArgs kBadArgs[] = {
    {"empty_data_dir", {"--headless", "--data-dir", ""}, "--data-dir needs a directory"},
    {"empty_content", {"--content", ""}, "--content needs a directory"},
    {"empty_script", {"--script", ""}, "--script needs a file"},
    {"empty_screenshot", {"--screenshot", ""}, "--screenshot needs a file"},
    {"seconds_past_the_bound", {"--seconds", "1e18"}, "--seconds needs a duration"},
    {"seconds_infinite", {"--seconds", "inf"}, "--seconds needs a duration"},
    {"seconds_too_large_for_a_double", {"--seconds", "1e400"}, "--seconds needs a duration"},
    {"seconds_not_a_number", {"--seconds", "nan"}, "--seconds needs a duration"},
    {"dt_too_small_for_a_frame_count", {"--dt", "1e-300", "--seconds", "10"}, "--dt needs a frame time"},
    {"frames_past_64_bits", {"--frames", "99999999999999999999"}, "--frames needs a number"},
    {"scene_past_32_bits", {"--scene", "4294967296"}, "--scene needs a scene index"},
    {"seed_negative", {"--seed", "-1"}, "--seed needs a non-negative integer"},
    {"hash_every_zero", {"--hash-every", "0"}, "--hash-every needs a number of frames"},
    {"hash_every_not_a_number", {"--hash-every", "60x"}, "--hash-every needs a number of frames"},
    {"empty_replay", {"--replay", ""}, "--replay needs a file"},
    {"replay_with_a_script", {"--replay", "b.journal", "--script", "s.json"}, "--replay and --script cannot"},
    {"resume_with_a_replay", {"--resume", "--replay", "b.journal"}, "--resume and --replay cannot"},
    {"window_past_32_bits", {"--window", "4294967312x100"}, "--window needs WIDTHxHEIGHT"},
};

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineErrors, ::testing::ValuesIn(kBadArgs),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CommandLine, TheLongestRunAllowedStillHasAFrameCount) {
  std::string error;
  auto o = parseCommandLine({"--headless", "--dt", "0.0001", "--seconds", "10000000"}, error);
  // An assertion that stops the test, because the result is dereferenced below.
  ASSERT_TRUE(o) << error;
  // 10000000 seconds at 0.0001 per frame is 1e11 frames, a tenth of the limit tested here and well
  // within 64 bits.
  EXPECT_LT(*o->seconds / o->dt, 1e12);
}

}  // namespace
}  // namespace kl::app
