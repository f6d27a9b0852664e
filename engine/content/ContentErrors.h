#pragma once

#include <string>
#include <vector>

namespace kl {

/// One problem found in content: the file (relative to the content root), the place in it as
/// a JSON pointer ("/objects/2/components/0/health") and what was expected.
struct ContentError {
  std::string file;
  std::string where;
  std::string message;
  /// "scenes/level1.json: /objects/2/components/0/health: expected a number, found a string"
  std::string text() const;
};

/// Collects content errors; loading goes on after an error so one run reports them all.
class ContentErrors {
 public:
  void add(std::string file, std::string where, std::string message);
  bool empty() const { return errors_.empty(); }
  std::size_t size() const { return errors_.size(); }
  const std::vector<ContentError>& all() const { return errors_; }
  /// Every error, one per line.
  std::string text() const;

 private:
  std::vector<ContentError> errors_;
};

}  // namespace kl
