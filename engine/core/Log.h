#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kl {

/// The game log: one plain line per call, and one error kind. Engine diagnostics (content
/// errors, GL errors) do not belong here; they go through `diagnostic()` to stderr.
enum class LogKind { Line, Error };

struct LogEntry {
  LogKind kind;
  std::string text;
};

/// Writes a line to the game log.
void log(std::string_view line);
/// Writes the error line to the game log.
void logError(std::string_view line);
/// The platform's spelling of a boolean in log lines ("True" / "False").
const char* boolText(bool b);

/// Where the game log goes: nowhere (default), a file, or stdout ("-"). Returns false with a
/// message when the file cannot be opened.
bool setLogOutput(const std::string& target, std::string* error);
void closeLogOutput();

/// Records every game-log line while it lives (nested captures all record).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  /// Texts of the lines, errors included.
  std::vector<std::string> lines() const;
  bool contains(std::string_view text) const;
  void clear() { entries_.clear(); }

 private:
  friend void write(LogKind, std::string_view);
  std::vector<LogEntry> entries_;
};

/// An engine diagnostic: one line on stderr (and into any DiagnosticCapture).
void diagnostic(std::string_view line);

/// Records engine diagnostics while it lives; tests use it to see a run-time content problem
/// was reported exactly once.
class DiagnosticCapture {
 public:
  DiagnosticCapture();
  ~DiagnosticCapture();
  DiagnosticCapture(const DiagnosticCapture&) = delete;
  DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  /// When quiet, captured diagnostics are not also printed to stderr.
  void setQuiet(bool quiet) { quiet_ = quiet; }

 private:
  friend void diagnostic(std::string_view);
  std::vector<std::string> lines_;
  bool quiet_ = true;
};

}  // namespace kl
