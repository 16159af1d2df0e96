/*
 * Reads whole inputs into memory and writes outputs so that a regular target gets its new bytes in
 * one step. Ordinary writes check the target, fill a temporary file in the same directory, sync
 * it, then rename it onto the final name; a failure on the way removes the temporary file. Pipes
 * and character devices can instead be written directly, when the rules allow it. FileInProgress
 * spreads the same path over several calls: an open, writes to its stream, then Commit or Discard.
 * Failures come back as a false or empty result, with system reasons taken from errno.
 */
#include "files/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <filesystem>

namespace files {

namespace {

// Reads errno, so it must run before another call can change it.
std::string SystemError() { return std::strerror(errno); }

// A write may take fewer bytes than offered: of 10 bytes, if 6 are taken, the next call offers the
// 4 from offset 6. An interrupted call is repeated, and an empty span succeeds without a write.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The process id keeps processes apart and the counter keeps calls within one process apart:
// "a.txt" in process 812 gives ".a.txt.part-812-0" first, then "-1". The name carries no
// directory, so the file lands beside its target and the rename stays within one directory.
std::string TemporaryName(const std::string& name) {
  static unsigned counter = 0;
  return "." + name + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Where a chain of symbolic links starting at `path` ends; `path` itself
// when it is no link. A dangling link ends at the name it points to.
std::optional<std::filesystem::path> LinkTarget(std::filesystem::path path, std::string& error) {
  // Each pass follows at most one link, and the end must be seen by a pass of its own. A chain of
  // 39 links therefore resolves on the 40th pass, while 40 links, or a loop, end in ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      error = SystemError();
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) {
      error = SystemError();
      return std::nullopt;
    }
    // readlink adds no terminating zero, so the length comes from its result. A relative target
    // counts from the link's own directory: "a/b" pointing to "c" becomes "a/c".
    const std::filesystem::path target(std::string(buffer, size_t(n)));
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
  if (!WriteAll(fd.get(), bytes) || ::ftruncate(fd.get(), off_t(bytes.size())) != 0 || ::fsync(fd.get()) != 0 ||
      ::close(fd.Release()) != 0) {
    error = SystemError();
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadInput(const std::string& path, std::string& error, size_t limit,
                                              bool wait_for_writer) {
  // With O_NONBLOCK, opening a pipe that has no writer returns at once instead of waiting for one.
  // The flag is cleared again before reading, so reads do wait for data.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (wait_for_writer ? 0 : O_NONBLOCK)));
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
  // Refuses a large regular file before reading any of it. Other kinds have no useful size here,
  // so the read loop checks the limit again, which also covers a file that grows meanwhile.
  // Exactly `limit` bytes are accepted.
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

namespace {

// Whether `name` in `dir_fd` may be replaced under `rules`; `mode` then holds
// the permission bits a replaced file keeps, `keep_mode` whether there is one.
bool CheckTarget(int dir_fd, const std::string& name, const WriteRules& rules, mode_t& mode, bool& keep_mode,
                 std::string& error) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    error = "not a file name";
    return false;
  }
  mode = 0666;
  keep_mode = false;
  struct stat st {};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (rules.never_replace) {
      error = "exists already";
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      error = "is a directory";
      return false;
    }
    if (S_ISREG(st.st_mode)) {
      if (st.st_nlink > 1) {
        error = "has " + std::to_string(st.st_nlink) + " hard links; not replaced, as its other names would keep the old bytes";
        return false;
      }
      // Read-only means no write bit for owner, group or others: 0444 is refused, 0464 passes.
      if (rules.refuse_read_only && (st.st_mode & 0222) == 0) {
        error = "is read-only";
        return false;
      }
      mode = st.st_mode & 07777;
      // Set only for an existing regular file. A symbolic link that passes leaves it false, and
      // the later rename replaces the link itself, not what it points to.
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
  return true;
}

// The new file beside `name`, created never through a link, with the mode
// the target keeps; -1 with errno set when it cannot be made.
int CreateBeside(int dir_fd, const std::string& temporary, bool keep_mode, mode_t mode) {
  const int fd = ::openat(dir_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  // The mode given to openat is narrowed by the umask, fchmod's is not. For a target of 0664 under
  // umask 022, creation gives 0644 and this step restores 0664.
  if (fd >= 0 && keep_mode && ::fchmod(fd, mode) != 0) {
    // The cleanup calls may overwrite errno, and callers report the reason from it.
    const int saved = errno;
    ::close(fd);
    ::unlinkat(dir_fd, temporary.c_str(), 0);
    errno = saved;
    return -1;
  }
  return fd;
}

// Renames `from` to `to`, both in `dir_fd`, only where nothing has the name
// `to`; false with errno set (EEXIST where something has).
bool RenameNoReplace(int dir_fd, const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  // CheckTarget has already looked for the name, but a file may appear since; here the test and
  // the rename are one step.
  return ::renameat2(dir_fd, from.c_str(), dir_fd, to.c_str(), RENAME_NOREPLACE) == 0;
#else
  // A system without it (the browser's): a second name that cannot take an
  // existing one, then the first name gone.
  if (::linkat(dir_fd, from.c_str(), dir_fd, to.c_str(), 0) != 0) return false;
  ::unlinkat(dir_fd, from.c_str(), 0);
  return true;
#endif
}

// Uses stat, so a link to a pipe or device counts as one. Under never_replace the answer is false,
// and an existing device is then refused by CheckTarget.
bool IsStream(const std::string& path, const WriteRules& rules) {
  struct stat st {};
  return rules.stream_to_devices && !rules.never_replace && ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

// Where `path` is written under `rules`: its directory, opened as
// `dir_fd`, and its name there; false with the reason in `error`.
bool OpenTarget(const std::string& path, const WriteRules& rules, Descriptor& dir_fd, std::filesystem::path& target,
                std::string& error) {
  target = path;
  if (rules.follow_link) {
    auto resolved = LinkTarget(target, error);
    if (!resolved) return false;
    target = *resolved;
  }
  // A bare name such as "out.bin" has no parent path, so the current directory is opened.
  const std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
  dir_fd.Reset(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() < 0) {
    error = parent.string() + ": " + SystemError();
    return false;
  }
  return true;
}

}  // namespace

bool WriteWholeAt(int dir_fd, const std::string& name, std::span<const uint8_t> bytes, const WriteRules& rules,
                  std::string& error) {
  mode_t mode = 0666;
  bool keep_mode = false;
  if (!CheckTarget(dir_fd, name, rules, mode, keep_mode, error)) return false;
  const std::string temporary = TemporaryName(name);
  Descriptor fd(CreateBeside(dir_fd, temporary, keep_mode, mode));
  if (fd.get() < 0) {
    error = SystemError();
    // keep_mode limits the fallback to an existing regular file, which also rules out
    // never_replace, since CheckTarget would have refused it.
    if (rules.in_place_fallback && (errno == EACCES || errno == EPERM || errno == EROFS) && keep_mode)
      return WriteInPlace(dir_fd, name, bytes, error);
    return false;
  }
  // Synced before the rename, so the final name is not given to bytes still waiting to reach the
  // disk.
  const bool written = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  if (!written || ::close(fd.Release()) != 0 ||
      (rules.never_replace ? !RenameNoReplace(dir_fd, temporary, name)
                           : ::renameat(dir_fd, temporary.c_str(), dir_fd, name.c_str()) != 0)) {
    error = errno == EEXIST && rules.never_replace ? "exists already" : SystemError();
    ::unlinkat(dir_fd, temporary.c_str(), 0);
    return false;
  }
  return true;
}

bool WriteWhole(const std::string& path, std::span<const uint8_t> bytes, const WriteRules& rules,
                std::string& error) {
  if (IsStream(path, rules)) {
    // O_NOCTTY keeps a terminal opened here from becoming the controlling one. There is no fsync,
    // which pipes do not support.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0 || !WriteAll(fd.get(), bytes) || ::close(fd.Release()) != 0) {
      error = SystemError();
      return false;
    }
    return true;
  }
  Descriptor dir_fd(-1);
  std::filesystem::path target;
  if (!OpenTarget(path, rules, dir_fd, target, error)) return false;
  // A path ending in a slash has an empty filename, which CheckTarget refuses.
  return WriteWholeAt(dir_fd.get(), target.filename().string(), bytes, rules, error);
}

// By default this signal ends a process that writes past its file size limit. Once ignored, the
// write fails with EFBIG and takes the normal error path.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

bool FileInProgress::Open(const std::string& path, const WriteRules& rules, std::string& error) {
  Discard();
  if (IsStream(path, rules)) {
    // temporary_ stays empty for a direct stream, which is how Commit knows to skip the sync and
    // the rename.
    stream_ = std::fopen(path.c_str(), "w");
    if (!stream_) error = SystemError();
    return stream_ != nullptr;
  }
  Descriptor dir_fd(-1);
  std::filesystem::path target;
  if (!OpenTarget(path, rules, dir_fd, target, error)) return false;
  // Made, renamed and removed by name in the target's directory, held open.
  return OpenAt(dir_fd.get(), target.filename().string(), rules, error);
}

bool FileInProgress::OpenAt(int dir_fd, const std::string& name, const WriteRules& rules, std::string& error) {
  Discard();
  mode_t mode = 0666;
  bool keep_mode = false;
  if (!CheckTarget(dir_fd, name, rules, mode, keep_mode, error)) return false;
  // The object keeps its own duplicate, as Open's descriptor is local to that call and a caller
  // may close its own.
  Descriptor dir(::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
  if (dir.get() < 0) {
    error = SystemError();
    return false;
  }
  const std::string temporary = TemporaryName(name);
  const int fd = CreateBeside(dir.get(), temporary, keep_mode, mode);
  if (fd < 0) {
    error = SystemError();
    return false;
  }
  stream_ = ::fdopen(fd, "w");
  if (!stream_) {
    error = SystemError();
    ::close(fd);
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    return false;
  }
  // Set only once nothing more can fail, so a failed open leaves the object empty.
  path_ = name;
  temporary_ = temporary;
  dir_fd_ = dir.Release();
  return true;
}

bool FileInProgress::Commit(std::string& error) {
  if (!stream_) return false;
  // fflush must come first: fsync covers only what has left the stdio buffer.
  bool ok = std::fflush(stream_) == 0 && (temporary_.empty() || ::fsync(::fileno(stream_)) == 0);
  if (!ok) error = SystemError();
  if (std::fclose(stream_) != 0 && ok) {
    ok = false;
    error = SystemError();
  }
  // fclose ends the stream even when it fails, so Discard must not close it again.
  stream_ = nullptr;
  if (ok && !temporary_.empty() &&
      ::renameat(dir_fd_, temporary_.c_str(), dir_fd_, path_.c_str()) != 0) {
    ok = false;
    error = SystemError();
  }
  // Clearing the name stops Discard from unlinking it; after a failure it is kept, and Discard
  // removes the file.
  if (ok) temporary_.clear();
  Discard();
  return ok;
}

void FileInProgress::Discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  // Needs dir_fd_ still open, so it precedes the close. Every member is reset, which makes a
  // second call harmless.
  if (!temporary_.empty()) ::unlinkat(dir_fd_, temporary_.c_str(), 0);
  temporary_.clear();
  if (dir_fd_ >= 0) ::close(dir_fd_);
  dir_fd_ = -1;
}

}  // namespace files
