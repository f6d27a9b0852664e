/*
 * Sends game-log lines to one optional output and to every live LogCapture, and sends diagnostics
 * to stderr and every live DiagnosticCapture. Both paths share the function-local state, where
 * captures register their own address on construction and erase it on destruction. Nothing here
 * takes a lock, so calls must not overlap across threads.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace kl {
namespace {

struct LogState {
  std::FILE* out = nullptr;
  // True just for a file opened by setLogOutput; stdout is borrowed, so closeLogOutput must not
  // fclose it.
  bool ownsOut = false;
  std::vector<LogCapture*> captures;
  std::vector<DiagnosticCapture*> diagCaptures;
};

LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

void write(LogKind kind, std::string_view line) {
  LogState& s = state();
  if (s.out) {
    if (kind == LogKind::Error) std::fputs("error: ", s.out);
    std::fwrite(line.data(), 1, line.size(), s.out);
    std::fputc('\n', s.out);
    std::fflush(s.out);
  }
  // Captures record even when no output is set, and their text lacks the "error: " prefix.
  for (LogCapture* c : s.captures) c->entries_.push_back({kind, std::string(line)});
}

void log(std::string_view line) { write(LogKind::Line, line); }
void logError(std::string_view line) { write(LogKind::Error, line); }
const char* boolText(bool b) { return b ? "True" : "False"; }

bool setLogOutput(const std::string& target, std::string* error) {
  // The old output closes first, so a failed open leaves the log with no output.
  closeLogOutput();
  LogState& s = state();
  if (target == "-") {
    s.out = stdout;
    return true;
  }
  s.out = std::fopen(target.c_str(), "w");
  if (!s.out) {
    if (error) *error = "cannot open log file '" + target + "' for writing";
    return false;
  }
  s.ownsOut = true;
  return true;
}

void closeLogOutput() {
  LogState& s = state();
  if (s.ownsOut && s.out) std::fclose(s.out);
  s.out = nullptr;
  s.ownsOut = false;
}

LogCapture::LogCapture() { state().captures.push_back(this); }
LogCapture::~LogCapture() { std::erase(state().captures, this); }

std::vector<std::string> LogCapture::lines() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const LogEntry& e : entries_) out.push_back(e.text);
  return out;
}

bool LogCapture::contains(std::string_view text) const {
  // Compares whole lines: "wave 1" does not match an entry "wave 10".
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; });
}

void diagnostic(std::string_view line) {
  LogState& s = state();
  bool quiet = false;
  for (DiagnosticCapture* c : s.diagCaptures) {
    c->lines_.emplace_back(line);
    // One quiet capture silences stderr for all, yet the loop goes on so that each capture gets
    // the line.
    quiet = quiet || c->quiet_;
  }
  if (!quiet) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
}

DiagnosticCapture::DiagnosticCapture() { state().diagCaptures.push_back(this); }
DiagnosticCapture::~DiagnosticCapture() { std::erase(state().diagCaptures, this); }

}  // namespace kl
