#pragma once

#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>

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

/// Makes a resource of one kind from a file (full filesystem path); nullptr with `error` set
/// when the file cannot be used.
using ResourceLoader = std::unique_ptr<Resource> (*)(const std::string& file, std::string& error);

/// Registers the loader of a resource kind ("sprite", "sound", "font", ...); modules call this
/// from their register...Types() function. The content database owns what loaders return.
void registerResourceLoader(std::string_view kind, ResourceLoader loader);
/// The loader of a kind, or nullptr.
ResourceLoader findResourceLoader(std::string_view kind);

}  // namespace kl
