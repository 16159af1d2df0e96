// The fuzz targets that drive the program give it a DOS directory: one
// scratch directory for the whole run, removed at its end. It lies in memory
// (/dev/shm) where the system has that: a target rewrites its files for
// every input, and on a disk file system each rewrite waits for the disk.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzz {

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name)
      : path_(Base() / ("vorne-fuzz-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  static std::filesystem::path Base() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
  }

  std::filesystem::path path_;
};

}  // namespace fuzz
