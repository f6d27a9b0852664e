/*
 * Keeps named files in one directory and reports failures as a false or null result with a
 * message, not by throwing. Opening creates the directory and proves it writable with a probe file
 * before an object exists. The operations on a file check its name first, then build the full path
 * from the root. Changes go through POSIX calls so that data can be synced explicitly: a
 * replacement is written to a temporary file, synced, renamed into place, and then the directory
 * is synced. The change listener runs last, once the operation has succeeded.
 */
#include "engine/platform/DataDirectory.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kl {
namespace {

// Reads errno, so it must run before any cleanup call such as close or unlink, which may overwrite
// it.
std::string errnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Returns false with errno still set by the failing write, which the callers turn into their
// message. Empty data succeeds without a write.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the data: if 4 of 10 bytes went out, the next round offers the
    // remaining 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes a finished rename durable: the directory entry itself must reach the disk too.
void syncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  // Best effort: the rename or file creation has already happened by now, so a failure here is not
  // reported.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::unique_ptr<DataDirectory> DataDirectory::open(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "data directory: no path given";
    return nullptr;
  }
  // The error_code overloads report failure through ec instead of throwing.
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec || !std::filesystem::is_directory(path, ec)) {
    error = "data directory " + path +
            " cannot be created: " + (ec ? ec.message() : std::string("a file of that name is in the way"));
    return nullptr;
  }
  // Permission bits do not tell the whole story (read-only mounts, root): try a real file.
  const std::string probe = path + "/.keepline-probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    error = "data directory " + path + " is not writable: " + std::strerror(errno);
    return nullptr;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return std::unique_ptr<DataDirectory>(new DataDirectory(path));
}

std::string DataDirectory::path(std::string_view name) const { return root_ + "/" + std::string(name); }

// Only the exact names "." and ".." are refused, so "a..b" passes. The NUL check matters because
// the system calls take C strings and would stop at it, reaching a different file than the one
// named.
std::string DataDirectory::checkName(std::string_view name) {
  if (name.empty()) return "empty file name";
  if (name == "." || name == "..") return "file name \"" + std::string(name) + "\" names a directory";
  for (char c : name) {
    if (c == '/' || c == '\\') return "file name \"" + std::string(name) + "\" must not contain a path separator";
    if (c == '\0') return "file name contains a NUL character";
  }
  return {};
}

bool DataDirectory::exists(std::string_view name) const {
  if (!checkName(name).empty()) return false;
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts and a broken link does not.
  return ::stat(path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DataDirectory::existsAny(std::string_view name) const {
  if (!checkName(name).empty()) return false;
  struct stat st {};
  // lstat looks at the link itself, which is why a broken link still counts as holding the name.
  return ::lstat(path(name).c_str(), &st) == 0;
}

bool DataDirectory::read(std::string_view name, std::string& out, std::string& error, std::size_t maxBytes) const {
  if (std::string bad = checkName(name); !bad.empty()) {
    error = bad;
    return false;
  }
  const std::string file = path(name);
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read " + file + ": " + ec.message();
    return false;
  }
  // Checked before any content is loaded, so an oversized file costs no memory; a file of exactly
  // maxBytes is accepted. Up to this point `out` is untouched.
  if (size > maxBytes) {
    error = file + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = errnoText("cannot open", file);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = std::move(buffer).str();
  return true;
}

bool DataDirectory::write(std::string_view name, std::string_view content, std::string& error) {
  if (std::string bad = checkName(name); !bad.empty()) {
    error = bad;
    return false;
  }
  const std::string file = path(name);
  std::string tempName(".");  // built by appending: GCC 12 warns falsely on "." + string
  // "a.json" becomes ".a.json.tmp". It lies in the same directory because rename cannot replace a
  // file across file systems.
  tempName.append(name).append(".tmp");
  const std::string temp = path(tempName);
  // O_TRUNC empties a temporary file left by an interrupted write, so its old bytes cannot end up
  // in the new content.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errnoText("cannot create", temp);
    return false;
  }
  // The data must be on the disk before the rename publishes it; otherwise a power loss right
  // after the rename could leave an empty file under the real name.
  if (!writeAll(fd, content) || ::fsync(fd) != 0) {
    error = errnoText("cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  // Some file systems report a write error only at close, so the old file is not replaced until
  // this succeeds.
  if (::close(fd) != 0) {
    error = errnoText("cannot write", temp);
    ::unlink(temp.c_str());
    return false;
  }
  if (faultBeforeRename_ && faultBeforeRename_(name)) {
    error = "write of " + file + " interrupted before the rename (injected fault)";
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    error = errnoText("cannot replace", file);
    ::unlink(temp.c_str());
    return false;
  }
  // Without this, a power loss could bring back the old directory entry, and with it the old
  // content.
  syncDirectory(root_);
  changed();
  return true;
}

bool DataDirectory::append(std::string_view name, std::string_view content, std::string& error) {
  if (std::string bad = checkName(name); !bad.empty()) {
    error = bad;
    return false;
  }
  const std::string file = path(name);
  // Must be asked before the open, because O_CREAT makes the file and the answer would then be
  // true every time.
  const bool existed = exists(name);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errnoText("cannot open", file);
    return false;
  }
  const bool ok = writeAll(fd, content) && ::fdatasync(fd) == 0;
  if (!ok) error = errnoText("cannot append to", file);
  // A close failure is reported only when the write and sync succeeded, so the message of an
  // earlier error is kept.
  if (::close(fd) != 0 && ok) {
    error = errnoText("cannot append to", file);
    return false;
  }
  // Only a newly made file adds a directory entry that needs syncing.
  if (ok && !existed) syncDirectory(root_);
  if (ok) changed();
  return ok;
}

bool DataDirectory::remove(std::string_view name, std::string& error) {
  if (std::string bad = checkName(name); !bad.empty()) {
    error = bad;
    return false;
  }
  const std::string file = path(name);
  if (::unlink(file.c_str()) != 0) {
    // The file was already gone, so this is a success, but nothing changed and the listener is not
    // called.
    if (errno == ENOENT) return true;
    error = errnoText("cannot delete", file);
    return false;
  }
  changed();
  return true;
}

bool DataDirectory::rename(std::string_view from, std::string_view to, std::string& error) {
  // Both names are checked before anything is touched.
  for (std::string_view n : {from, to})
    if (std::string bad = checkName(n); !bad.empty()) {
      error = bad;
      return false;
    }
  if (::rename(path(from).c_str(), path(to).c_str()) != 0) {
    error = errnoText("cannot rename", path(from));
    return false;
  }
  syncDirectory(root_);
  changed();
  return true;
}

}  // namespace kl
