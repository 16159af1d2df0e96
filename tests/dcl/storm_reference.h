// StormLib (Debian's libstorm) as an independent implementation of the
// implode format, through the PKWARE-style calls it exports. The library
// ships no header for them, so they are declared here as it defines them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace storm {

// explode() result codes.
inline constexpr unsigned kOk = 0;
inline constexpr unsigned kInvalidDictionarySize = 1;
inline constexpr unsigned kInvalidMode = 2;
inline constexpr unsigned kBadData = 3;
inline constexpr unsigned kAbort = 4;

// A zero-filled scratch block large enough for either call.
inline constexpr size_t kWorkBufferSize = 64 * 1024;

// implode() with mode 0 (binary) or 1 (ASCII) and a dictionary of 1024,
// 2048 or 4096 bytes. `work` is kWorkBufferSize bytes; it is cleared here.
std::vector<uint8_t> Implode(std::span<const uint8_t> in, unsigned mode, unsigned dictionary_size,
                             std::vector<char>& work);

struct Exploded {
  unsigned code;
  std::vector<uint8_t> data;
};
// explode(), fed the whole stream as asked.
Exploded Explode(std::span<const uint8_t> packed, std::vector<char>& work);
// Decodes into `out`, which must already have the expected size. explode()
// writes into `out` directly; returns its code.
unsigned ExplodeInto(std::span<const uint8_t> packed, std::span<uint8_t> out, std::vector<char>& work);

// SCompExplode into `out`, whose size is the capacity it is given (it must
// exceed the packed size, or the call takes the data as stored). Returns
// its verdict and sets *out_size to the size it reports; it says yes for any
// stream that produced a byte, so compare the output with what is expected.
bool SCompExplode(std::span<const uint8_t> packed, std::span<uint8_t> out, size_t* out_size);

}  // namespace storm
