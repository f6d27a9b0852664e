#pragma once

#include "engine/core/Object.h"

#include <string>

namespace kl {

/// A file-backed piece of content that is not reflected data: a template, sprite, sound, font.
/// Each kind declares `static constexpr const char* kResourceKind` and has a loader registered
/// with the content database. Loaded once per run and shared.
class Resource : public Object {
 public:
  ~Resource() override = default;
  const std::string& path() const { return path_; }
  void setPath(std::string p) { path_ = std::move(p); }

 private:
  std::string path_;
};

}  // namespace kl
