#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kl {

/// The application's persistent data directory (SDL_GetPrefPath on devices, --data-dir in
/// headless runs) and the files in it: the preferences file and the persisted asset files.
///
/// File names are plain names inside the directory: no separators, no "." or "..", so content
/// or a damaged file can never make the game read or write outside it. Every write replaces the
/// file atomically: the bytes go to a temporary file in the same directory, are flushed to the
/// disk (fsync), and only then renamed over the old file, so a crash or power loss at any moment
/// leaves either the old or the new content, never a mix.
class DataDirectory {
 public:
  /// Opens `path`, creating it (and missing parents) when needed. nullptr with `error` set when
  /// it cannot be created or is not writable.
  static std::unique_ptr<DataDirectory> open(const std::string& path, std::string& error);

  const std::string& root() const { return root_; }
  /// Full path of a file in the directory (the name is not checked).
  std::string path(std::string_view name) const;

  /// Empty when `name` is a usable file name, else why it is not.
  static std::string checkName(std::string_view name);

  /// True when `name` is a regular file in the directory.
  bool exists(std::string_view name) const;
  /// True when anything (a file, a directory, a broken link) holds `name`.
  bool existsAny(std::string_view name) const;
  /// Reads the whole file into `out`. False with `error` set when the name is bad, the file is
  /// missing or unreadable, or larger than `maxBytes`.
  bool read(std::string_view name, std::string& out, std::string& error, std::size_t maxBytes = 64u << 20) const;
  /// Replaces the file's content atomically (see the class note). False with `error` set.
  bool write(std::string_view name, std::string_view content, std::string& error);
  /// Adds `content` at the end of the file (made when missing) and syncs it to the disk. A kill
  /// during the call leaves the file with a prefix of what was being added. False with `error`.
  bool append(std::string_view name, std::string_view content, std::string& error);
  /// Deletes the file; true when it is gone afterwards (also when it never existed).
  bool remove(std::string_view name, std::string& error);
  /// Renames a file inside the directory, replacing any file of the new name.
  bool rename(std::string_view from, std::string_view to, std::string& error);

  /// Test seam: when set and returning true for a file name, write() stops after the temporary
  /// file is complete and before the rename, as if the process had died there. The temporary
  /// file is left behind, exactly as a crash would leave it.
  /// `listener` runs after every change that reached the directory: a replaced, appended to,
  /// renamed or deleted file (the browser build writes the directory back to its store there).
  void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

  void setFaultBeforeRename(std::function<bool(std::string_view name)> fault) { faultBeforeRename_ = std::move(fault); }

 private:
  explicit DataDirectory(std::string root) : root_(std::move(root)) {}
  void changed() const {
    if (changed_) changed_();
  }
  std::string root_;
  std::function<void()> changed_;
  std::function<bool(std::string_view)> faultBeforeRename_;
};

}  // namespace kl
