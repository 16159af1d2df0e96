/*
 * Polls for an exclusive flock on a freshly opened directory descriptor and keeps that descriptor
 * in the object, since the lock lasts as long as it stays open.
 */
#include "directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace tools {

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

bool DirectoryLock::Take(const std::filesystem::path& dir, int wait_ms) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // the run itself says what is wrong with it
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // The lock is tried before the clock is read, so a wait_ms of 0 still gets one attempt.
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      const bool busy = errno == EWOULDBLOCK;
      ::close(fd);
      return !busy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return true;
}

}  // namespace tools
