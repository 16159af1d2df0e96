/*
 * Serves a read-only handle's small reads from one block held in memory. A read copies what the
 * block holds at the handle's position, then refills the block from there until the count or the
 * end of the file is met. All reads use pread at that position, so the descriptor's own offset
 * plays no part. Start must come before a read or seek.
 */
#include "machine/dos_read_buffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace machine {

void DosReadBuffer::Start(int fd) {
  fd_ = fd;
  position_ = 0;
  start_ = 0;
  length_ = 0;
  block_.resize(kBlock);
}

void DosReadBuffer::Stop() {
  fd_ = -1;
  length_ = 0;
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<uint8_t>().swap(block_);
}

size_t DosReadBuffer::ReadAt(off_t at, uint8_t* out, size_t count, int& system_error) const {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, at + off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      system_error = errno;
      break;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return done;
}

uint16_t DosReadBuffer::Read(void* buffer, uint16_t count, int& system_error) {
  system_error = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    // With start_ 8192, length_ 8192 and position_ 10000, copying begins at block_[1808] and 6384
    // bytes are left. After Drop the length is 0, so this fails and the block is read again.
    if (position_ >= start_ && position_ < start_ + off_t(length_)) {
      const size_t at = size_t(position_ - start_);
      const size_t n = std::min<size_t>(count - done, length_ - at);
      std::memcpy(out + done, block_.data() + at, n);
      done += n;
      position_ += off_t(n);
      continue;
    }
    const size_t wanted = count - done;
    if (wanted >= kBlock) {
      // A large read goes straight to the program's buffer.
      const size_t n = ReadAt(position_, out + done, wanted, system_error);
      done += n;
      position_ += off_t(n);
      break;
    }
    start_ = position_;
    length_ = ReadAt(position_, block_.data(), kBlock, system_error);
    if (system_error) {
      // The bytes before the failure are the program's, as one read of its
      // own would have given them; nothing is kept.
      const size_t n = std::min(wanted, length_);
      std::memcpy(out + done, block_.data(), n);
      done += n;
      position_ += off_t(n);
      length_ = 0;
      break;
    }
    if (length_ == 0) break;  // the end of the file
  }
  return uint16_t(done);
}

std::optional<off_t> DosReadBuffer::Seek(int32_t offset, int whence) {
  off_t at;
  if (whence == SEEK_END) {
    // Only the host knows the file's size; moving its offset here disturbs no pread.
    at = ::lseek(fd_, offset, SEEK_END);
    if (at < 0) return std::nullopt;
  } else {
    at = (whence == SEEK_CUR ? position_ : 0) + off_t(offset);
    if (at < 0) return std::nullopt;
  }
  position_ = at;
  return at;
}

}  // namespace machine
