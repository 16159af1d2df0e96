/*
 * Reads whole inputs up to a size limit and writes whole outputs, reporting failure through the
 * result and a text in `error`. WriteWhole picks the route: it streams to a pipe or character
 * device, or else resolves links if asked, opens the parent directory and hands the last name to
 * WriteWholeAt. That one fills a temporary file beside the target and renames it over the name, so
 * a reader finds either the old bytes or the new. Writing in place is the fallback and gives no
 * such promise.
 */
#include "tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <filesystem>

namespace tools {

namespace {

std::string SystemError() { return std::strerror(errno); }

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // One write may take only part of the bytes, so each round goes on from `done`.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The process id keeps two running programs apart and the counter keeps apart two writes in one
// process: process 812 writing a.cfg first gets .a.cfg.part-812-0.
std::string TemporaryName(const std::string& name) {
  static unsigned counter = 0;
  return "." + name + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Where a chain of symbolic links starting at `path` ends; `path` itself
// when it is no link. A dangling link ends at the name it points to.
std::optional<std::filesystem::path> LinkTarget(std::filesystem::path path, std::string& error) {
  // The hop limit ends links that point at each other, which would otherwise loop for good; they
  // are reported as ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      error = SystemError();
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) {
      error = SystemError();
      return std::nullopt;
    }
    const std::filesystem::path target(std::string(buffer, size_t(n)));
    // A relative target counts from the directory of the link, not from the working directory: a
    // link d/x pointing to y leads to d/y.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  error = std::strerror(ELOOP);
  return std::nullopt;
}

// Writes over the regular file `name` itself: opened without following a
// link, refused when it has a second hard link, cut to the new length.
bool WriteInPlace(int dir_fd, const std::string& name, std::span<const uint8_t> bytes, std::string& error) {
  // Opened without O_TRUNC, so a file refused by the checks below keeps its contents.
  Descriptor fd(::openat(dir_fd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    error = SystemError();
    return false;
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
    error = "is not a regular file of one link";
    return false;
  }
  // The cut comes after the writing and removes the tail of a longer old file: 60 new bytes over
  // 100 old ones end at 60. A failure on the way can leave old and new bytes mixed.
  if (!WriteAll(fd.get(), bytes) || ::ftruncate(fd.get(), off_t(bytes.size())) != 0 || ::fsync(fd.get()) != 0 ||
      ::close(fd.Release()) != 0) {
    error = SystemError();
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadInput(const std::string& path, std::string& error, size_t limit) {
  // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; it is cleared again
  // before the reading starts.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    error = SystemError();
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error = SystemError();
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "is a directory";
    return std::nullopt;
  }
  const std::string too_large = "larger than " + std::to_string(limit >> 20) + " MB";
  // Refuses a large regular file before reading any of it. The size of a pipe is not known here,
  // so the loop below checks the limit again, which also catches a file that grows meanwhile.
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) {
    error = too_large;
    return std::nullopt;
  }
  // A pipe or a terminal is read as it comes.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = SystemError();
      return std::nullopt;
    }
    if (n == 0) break;
    if (bytes.size() + size_t(n) > limit) {
      error = too_large;
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

bool WriteWholeAt(int dir_fd, const std::string& name, std::span<const uint8_t> bytes, const WriteRules& rules,
                  std::string& error) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    error = "not a file name";
    return false;
  }
  mode_t mode = 0666;
  bool keep_mode = false;
  struct stat st {};
  // Looks at the name itself and not through a link. A link that refuse_link lets pass is replaced
  // by the rename, and the file it points to stays as it was.
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = "is a directory";
      return false;
    }
    if (S_ISREG(st.st_mode)) {
      if (st.st_nlink > 1) {
        error = "has " + std::to_string(st.st_nlink) + " hard links; not replaced, as its other names would keep the old bytes";
        return false;
      }
      if (rules.refuse_read_only && (st.st_mode & 0222) == 0) {
        error = "is read-only";
        return false;
      }
      // An existing file hands its permission bits on to its replacement; a new one gets 0666 less
      // the umask.
      mode = st.st_mode & 07777;
      keep_mode = true;
    } else if (!S_ISLNK(st.st_mode)) {
      error = "is not a regular file";
      return false;
    } else if (rules.refuse_link) {
      error = "is a symbolic link; not written through";
      return false;
    }
  } else if (errno != ENOENT) {
    error = SystemError();
    return false;
  }

  const std::string temporary = TemporaryName(name);
  // O_EXCL makes the open fail if the temporary name already exists, so no other file is
  // overwritten.
  Descriptor fd(::openat(dir_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    error = SystemError();
    // A directory that takes no new files may still hold a writable file. keep_mode is set only
    // for an existing regular file, so the fallback is not tried for a missing name or a link.
    if (rules.in_place_fallback && (errno == EACCES || errno == EPERM || errno == EROFS) && keep_mode)
      return WriteInPlace(dir_fd, name, bytes, error);
    return false;
  }
  // The bytes are synced before the rename, so the name is not switched to data that has yet to
  // reach the disk. fchmod is needed because the umask limits the mode given at creation.
  const bool written = WriteAll(fd.get(), bytes) && (!keep_mode || ::fchmod(fd.get(), mode) == 0) &&
                       ::fsync(fd.get()) == 0;
  if (!written || ::close(fd.Release()) != 0 ||
      ::renameat(dir_fd, temporary.c_str(), dir_fd, name.c_str()) != 0) {
    error = SystemError();
    ::unlinkat(dir_fd, temporary.c_str(), 0);
    return false;
  }
  return true;
}

bool WriteWhole(const std::string& path, std::span<const uint8_t> bytes, const WriteRules& rules,
                std::string& error) {
  // These are written directly, as a rename would put a regular file in place of the device or
  // pipe.
  if (struct stat st {}; rules.stream_to_devices && ::stat(path.c_str(), &st) == 0 &&
                         (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0 || !WriteAll(fd.get(), bytes) || ::close(fd.Release()) != 0) {
      error = SystemError();
      return false;
    }
    return true;
  }
  std::filesystem::path target = path;
  if (rules.follow_link) {
    auto resolved = LinkTarget(target, error);
    if (!resolved) return false;
    target = *resolved;
  }
  const std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
  Descriptor dir_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() < 0) {
    error = parent.string() + ": " + SystemError();
    return false;
  }
  return WriteWholeAt(dir_fd.get(), target.filename().string(), bytes, rules, error);
}

// By default this signal ends the process when a write passes the file size limit. Ignored, the
// write fails with EFBIG instead, and WriteWholeAt can remove its temporary file.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tools
