/*
 * Keeps content errors in the order they were added and formats them as text, leaving out the
 * place when an error concerns the whole file.
 */
#include "engine/content/ContentErrors.h"

namespace kl {

std::string ContentError::text() const {
  std::string s = file;
  if (!where.empty()) s += ": " + where;
  return s + ": " + message;
}

void ContentErrors::add(std::string file, std::string where, std::string message) {
  errors_.push_back({std::move(file), std::move(where), std::move(message)});
}

std::string ContentErrors::text() const {
  std::string s;
  for (const ContentError& e : errors_) s += e.text() + "\n";
  return s;
}

}  // namespace kl
