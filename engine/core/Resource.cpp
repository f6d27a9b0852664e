/*
 * Keeps one process-wide table from resource kind to loader; registering a kind again replaces its
 * loader, and looking up an unregistered kind gives nullptr.
 */
#include "engine/core/Resource.h"

#include <map>

namespace kl {
namespace {
std::map<std::string, ResourceLoader, std::less<>>& loaders() {
  static std::map<std::string, ResourceLoader, std::less<>> m;
  return m;
}
}  // namespace

void registerResourceLoader(std::string_view kind, ResourceLoader loader) { loaders()[std::string(kind)] = loader; }

ResourceLoader findResourceLoader(std::string_view kind) {
  auto it = loaders().find(kind);
  return it == loaders().end() ? nullptr : it->second;
}

}  // namespace kl
