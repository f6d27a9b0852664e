#include "app/ContentFingerprint.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace kl::app {

namespace fs = std::filesystem;

namespace {

// FNV-1a, 64 bits: cheap, and no one forges a journal to fool it.
class Hash {
 public:
  void bytes(std::string_view s) {
    for (unsigned char c : s) h_ = (h_ ^ c) * 0x100000001b3ull;
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h_ = (h_ ^ static_cast<unsigned char>(v >> (8 * i))) * 0x100000001b3ull;
    }
  }
  // The path, the length and the bytes, so that neither a rename nor a shift between two files
  // goes unseen; a file that cannot be read counts as such.
  void file(const std::string& root, const std::string& relative) {
    u64(relative.size());
    bytes(relative);
    std::ifstream in(fs::path(root) / relative, std::ios::binary);
    std::string content;
    if (in) content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
      bytes("\xff unreadable");
      return;
    }
    u64(content.size());
    bytes(content);
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t ContentFingerprint::of(int index) {
  if (index < 0 || index >= static_cast<int>(scenes_.size())) return 0;
  if (auto found = scenesDone_.find(index); found != scenesDone_.end()) return found->second;
  if (!rules_) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
      std::string relative = it->path().lexically_relative(root_).generic_string();
      if (std::find(scenes_.begin(), scenes_.end(), relative) == scenes_.end()) files.push_back(std::move(relative));
    }
    std::sort(files.begin(), files.end());  // the directory's order is the file system's
    Hash h;
    if (ec) h.bytes("\xff unlisted");
    for (const std::string& f : files) h.file(root_, f);
    rules_ = h.value();
  }
  Hash h;
  h.u64(*rules_);
  h.file(root_, scenes_[static_cast<std::size_t>(index)]);
  return scenesDone_[index] = h.value();
}

std::string fingerprintText(std::uint64_t fingerprint) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint));
  return text;
}

}  // namespace kl::app
