// How the hosts, the tools and the machine's trace read their inputs and
// write their outputs.
//
// An input is read whole only when it is a file of sane size: a directory, or
// a device that never ends, gives a message instead of an exception or a run
// out of memory.
//
// An output is written whole or not at all: a new file beside the target,
// renamed over it once every byte is on the disk. The target is never written
// through: a symbolic link of its name is replaced by the new file (unless
// the caller asks for the link's target to be written), and a file with more
// than one hard link is refused, as replacing one of its names would leave
// the others with the old bytes. A FIFO or a character device given by its
// path, or by a link to one such as /dev/stdout, is written as it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

namespace files {

// Closes the descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes the descriptor held and holds `fd`.
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The largest input the tools read: far above any module or bank entry.
constexpr size_t kMaxInputBytes = size_t(16) << 20;

// The file at `path`, or nullopt with the reason in `error` (a directory,
// more than `limit` bytes, or what the system says). A FIFO no writer has
// opened reads at once as empty, unless `wait_for_writer` (an input that
// may come down a pipe, such as the menu's input script): then it is read
// once a writer comes, to the writer's end.
std::optional<std::vector<uint8_t>> ReadInput(const std::string& path, std::string& error,
                                              size_t limit = kMaxInputBytes, bool wait_for_writer = false);

struct WriteRules {
  // A target without any write permission is refused, as the program's file
  // model refuses a read-only file.
  bool refuse_read_only = false;
  // A symbolic link is followed and its target replaced; the link stays.
  bool follow_link = false;
  // A symbolic link is refused rather than replaced (the program's rule for
  // the files it writes).
  bool refuse_link = false;
  // Where the new file beside the target cannot be created (a directory
  // without write permission, say), the target itself is written over in
  // place, if it is a writable file of one link: the program's fallback.
  bool in_place_fallback = false;
  // A FIFO or a character device of that name, or a link to one (such as
  // /dev/stdout), takes the bytes as they are: it is no file to replace,
  // and its link must not be replaced either.
  bool stream_to_devices = true;
  // The new file takes the name only where nothing has it: a file, a link
  // or a device of that name is left as it is and the write refused (a
  // picture saved under a fresh name never overwrites an earlier one). The
  // error is then "exists already".
  bool never_replace = false;
};

// Writes `bytes` as `path`; false with the reason in `error`, the target then
// as it was. A replaced file keeps its permission bits.
bool WriteWhole(const std::string& path, std::span<const uint8_t> bytes, const WriteRules& rules,
                std::string& error);
// The same for `name` inside the directory open as `dir_fd`; `name` must be
// a plain file name.
bool WriteWholeAt(int dir_fd, const std::string& name, std::span<const uint8_t> bytes, const WriteRules& rules,
                  std::string& error);

// Past a file-size limit (ulimit -f) the system sends SIGXFSZ, which by
// default ends the program at once and leaves a partial file. Every program
// ignores it from the start of its main, so the write fails with EFBIG and
// takes the program's own way for a failed write (the DOS layer's full
// disk, a tool's exit 1).
void IgnoreFileSizeSignal();

// A file written as it goes and put in place whole by Commit, under the
// rules of WriteWhole (a FIFO or a device takes the bytes as they come);
// dropped, the target as it was, when it is not committed.
class FileInProgress {
 public:
  FileInProgress() = default;
  ~FileInProgress() { Discard(); }
  FileInProgress(const FileInProgress&) = delete;
  FileInProgress& operator=(const FileInProgress&) = delete;
  // Opens the new file for `path`; false with the reason in `error`.
  bool Open(const std::string& path, const WriteRules& rules, std::string& error);
  // The same for `name` inside the directory open as `dir_fd` (as
  // WriteWholeAt; no stream of that name is written as it is): the new file
  // is made and renamed relative to that directory, never through a path.
  bool OpenAt(int dir_fd, const std::string& name, const WriteRules& rules, std::string& error);
  // The open file's stream; null when none is open.
  std::FILE* stream() const { return stream_; }
  // True when the target itself is written (a FIFO or a device), which
  // cannot be gone back over; false for the new file beside it.
  bool writes_in_place() const { return stream_ && temporary_.empty(); }
  // Flushes the bytes to the disk and renames the new file over the target;
  // false with the reason in `error`, the target then as it was.
  bool Commit(std::string& error);
  // Closes and removes the new file.
  void Discard();

 private:
  std::FILE* stream_ = nullptr;
  std::string path_;       // the target
  std::string temporary_;  // the new file until Commit; empty: the target itself
  int dir_fd_ = -1;        // the target's directory (a duplicate): the names above are in it
};

}  // namespace files
