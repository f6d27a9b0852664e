/*
 * Turns the argument list into an Options value, or into nullopt plus one message at the first
 * argument it cannot accept. A single left-to-right loop matches each argument against the option
 * names; options that take a value pull the next argument through a shared lambda that also moves
 * the loop index. Numbers go through two strict helpers and are range-checked before being
 * narrowed into the fields. Combinations that exclude each other are checked only after the loop,
 * so the order of options on the command line does not matter.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kl::app {

// The text is kept by hand: an option added to the loop below does not appear here until it is
// written in.
const char* const kUsage =
    "usage: keepline [--scene N] [--headless] [--dt SECONDS] [--frames N | --seconds S]\n"
    "                [--script FILE] [--data-dir DIR] [--seed N] [--log FILE|-]\n"
    "                [--screenshot FILE] [--window WxH] [--content DIR] [--check-content]\n"
    "                [--hash-every N] [--replay FILE | --resume]\n"
    "       keepline --balance [--scene N [--plan FILE]] [--budget PLAYS] [--seed N] [--content DIR]\n";

namespace {

// With the smallest accepted --dt of 0.0001 this gives at most 1e11 frames.
constexpr double kMaxSeconds = 1e7;  // about 116 days of game time

// Succeeds only when the whole string is one decimal number: "12x" stops at the x and fails. errno
// is cleared first because strtoll sets it on overflow but never resets it. On an empty string out
// stays unwritten, so callers must test the result before reading it.
bool parseInt(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

// Works like parseInt, with a finiteness test added because strtod also accepts "inf" and "nan"; a
// NaN would slip through range checks such as d < 0 || d > max.
bool parseFloat(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

}  // namespace

std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool framesGiven = false, secondsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advancing i here keeps the loop from reading the value as an option. A following "--" word
    // counts as a missing value, so "--script --headless" fails, while "-5" passes and is left to
    // the range checks. An empty argument passes too.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--check-content") {
      o.checkContent = true;
    } else if (a == "--balance") {
      o.balance = true;
    } else if (a == "--plan") {
      if (!value(o.plan)) return std::nullopt;
    } else if (a == "--budget") {
      long long n;
      if (!value(v)) return std::nullopt;
      if (!parseInt(v, n) || n < 1 || n > 100000) {
        error = "--budget needs a number of plays (1 to 100000), got '" + v + "'";
        return std::nullopt;
      }
      o.budget = static_cast<int>(n);
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad argument later in the line still fails the whole
      // parse.
      o.help = true;
    } else if (a == "--scene") {
      long long n;
      if (!value(v)) return std::nullopt;
      if (!parseInt(v, n) || n < 0 || n > 100000) {
        error = "--scene needs a scene index (0 or more), got '" + v + "'";
        return std::nullopt;
      }
      o.scene = static_cast<int>(n);
    } else if (a == "--dt") {
      double d;
      if (!value(v)) return std::nullopt;
      // Bounded below so that --seconds / --dt frames stays a sane count.
      if (!parseFloat(v, d) || d < 1e-4 || d > 1) {
        error = "--dt needs a frame time in seconds, from 0.0001 to 1, got '" + v + "'";
        return std::nullopt;
      }
      o.dt = static_cast<float>(d);
    } else if (a == "--frames") {
      long long n;
      if (!value(v)) return std::nullopt;
      if (!parseInt(v, n) || n < 0) {
        error = "--frames needs a number of frames (0 or more), got '" + v + "'";
        return std::nullopt;
      }
      o.frames = n;
      framesGiven = true;
    } else if (a == "--seconds") {
      double d;
      if (!value(v)) return std::nullopt;
      // The bound keeps the frame count (seconds / dt) well inside a 64-bit integer.
      if (!parseFloat(v, d) || d < 0 || d > kMaxSeconds) {
        error = "--seconds needs a duration in seconds (0 to " + std::to_string(static_cast<long long>(kMaxSeconds)) +
                "), got '" + v + "'";
        return std::nullopt;
      }
      o.seconds = d;
      secondsGiven = true;
    } else if (a == "--hash-every") {
      long long n;
      if (!value(v)) return std::nullopt;
      if (!parseInt(v, n) || n < 1) {
        error = "--hash-every needs a number of frames (1 or more), got '" + v + "'";
        return std::nullopt;
      }
      o.hashEvery = n;
    } else if (a == "--seed") {
      long long n;
      if (!value(v)) return std::nullopt;
      if (!parseInt(v, n) || n < 0) {
        error = "--seed needs a non-negative integer, got '" + v + "'";
        return std::nullopt;
      }
      // The value was read as a signed number, so the largest seed accepted is
      // 9223372036854775807.
      o.seed = static_cast<unsigned long long>(n);
    } else if (a == "--window") {
      if (!value(v)) return std::nullopt;
      // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" leaves "720x2",
      // which parseInt refuses.
      const std::size_t x = v.find('x');
      long long w = 0, h = 0;
      if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w < 16 || h < 16 ||
          w > 16384 || h > 16384) {
        error = "--window needs WIDTHxHEIGHT in pixels (16 to 16384), got '" + v + "'";
        return std::nullopt;
      }
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
      o.windowGiven = true;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
      // An empty string is how the checks after the loop recognise an option that was not given,
      // so an explicit empty value has to be refused here.
      if (o.script.empty()) {
        error = "--script needs a file, got ''";
        return std::nullopt;
      }
    } else if (a == "--replay") {
      if (!value(o.replay)) return std::nullopt;
      if (o.replay.empty()) {
        error = "--replay needs a file, got ''";
        return std::nullopt;
      }
    } else if (a == "--resume") {
      o.resume = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
      if (o.dataDir.empty()) {
        error = "--data-dir needs a directory, got ''";
        return std::nullopt;
      }
    } else if (a == "--log") {
      if (i + 1 < args.size() && args[i + 1] == "-") {
        o.log = args[++i];
      } else if (!value(o.log)) {
        return std::nullopt;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
      if (o.screenshot.empty()) {
        error = "--screenshot needs a file, got ''";
        return std::nullopt;
      }
    } else if (a == "--content") {
      if (!value(o.content)) return std::nullopt;
      if (o.content.empty()) {
        error = "--content needs a directory, got ''";
        return std::nullopt;
      }
      o.contentGiven = true;
    } else {
      error = "unknown argument '" + a + "'";
      return std::nullopt;
    }
  }
  if (!o.replay.empty() && !o.script.empty()) {
    error = "--replay and --script cannot be used together (a replay plays the journal's input)";
    return std::nullopt;
  }
  if (o.resume && !o.replay.empty()) {
    error = "--resume and --replay cannot be used together (--resume plays the data directory's journal)";
    return std::nullopt;
  }
  // The flags record that each option appeared, whatever its value, so "--frames 0 --seconds 0" is
  // a conflict as well.
  if (framesGiven && secondsGiven) {
    error = "--frames and --seconds cannot be used together";
    return std::nullopt;
  }
  return o;
}

}  // namespace kl::app
