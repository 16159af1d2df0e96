// The read buffer of a file open for reading only.
//
// The program reads its files in small pieces (a module's 8-byte fields, a
// bank line a byte at a time); a DOS served those from its buffers, and so
// does this: the handle keeps its own position and reads the file ahead in
// blocks at that position, so the program gets the same bytes, counts and
// errors as from one host read per call. A file open for writing has none.
// The program's own writes (through any handle, or by replacing the file)
// drop every buffer; a file changed behind the program's back by another
// process may be seen as it was for up to one block, as a DOS's buffers
// would have it.
#pragma once
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace machine {

class DosReadBuffer {
 public:
  static constexpr size_t kBlock = 8192;

  // Starts buffering the regular file open as `fd` at its start.
  void Start(int fd);
  void Stop();
  bool active() const { return fd_ >= 0; }
  // Forgets the bytes kept; the position stays.
  void Drop() { length_ = 0; }

  // Up to `count` bytes at the position, which moves past them; a failure
  // gives the bytes read before it and the system's error number in
  // `system_error` (0 when none).
  uint16_t Read(void* buffer, uint16_t count, int& system_error);
  // The position set as lseek sets it (`whence` SEEK_SET, SEEK_CUR or
  // SEEK_END); nullopt for a position before the start.
  std::optional<off_t> Seek(int32_t offset, int whence);

 private:
  // Reads at `at` into `out` until `count` bytes or the end of the file.
  size_t ReadAt(off_t at, uint8_t* out, size_t count, int& system_error) const;

  int fd_ = -1;
  off_t position_ = 0;
  off_t start_ = 0;    // the file offset of block_[0]
  size_t length_ = 0;  // bytes of block_ that hold the file
  std::vector<uint8_t> block_;
};

}  // namespace machine
