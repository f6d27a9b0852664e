#pragma once

// For fuzz targets whose reader takes a file name: the input is written to one temporary file
// (on a memory file system when the environment's TMPDIR points at one), removed at exit.

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kl::fuzz {

inline const std::string& inputFile(const char* extension) {
  static const std::string path = [&] {
    const std::string p =
        (std::filesystem::temp_directory_path() / ("keepline-fuzz-" + std::to_string(::getpid()) + extension)).string();
    std::atexit([] { std::remove(inputFile("").c_str()); });
    return p;
  }();
  return path;
}

inline const std::string& writeInput(const std::uint8_t* data, std::size_t size, const char* extension) {
  const std::string& path = inputFile(extension);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace kl::fuzz
