// A fixed-size array that starts all zero, for the machine's big blocks
// (memory, the port map, video memory).
//
// calloc takes blocks this large straight from the system, whose pages are
// already zero, so making a machine does not pass over a megabyte to clear
// it; a std::vector would write every byte.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace machine {

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

// T is a byte or a pointer: all-zero bits are its zero or null.
template <typename T>
using ZeroedArray = std::unique_ptr<T[], FreeBlock>;

template <typename T>
ZeroedArray<T> MakeZeroedArray(size_t count) {
  static_assert(std::is_trivially_copyable_v<T> && (std::is_integral_v<T> || std::is_pointer_v<T>));
  void* block = std::calloc(count, sizeof(T));
  if (!block) throw std::bad_alloc();
  return ZeroedArray<T>(static_cast<T*>(block));
}

}  // namespace machine
