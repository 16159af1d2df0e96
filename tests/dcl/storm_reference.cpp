/*
 * Adapts callback-driven C codec calls to spans and vectors. Implode, Explode and ExplodeInto each
 * set up an Io, and the library hands its address back to ReadBuf and WriteBuf, which advance the
 * input and store the output. SCompExplode works on whole buffers and needs no callbacks.
 */
#include "storm_reference.h"

#include <algorithm>
#include <cstring>

extern "C" {
// The linker matches these by name alone, so a wrong parameter type would build and could fail at
// run time.
unsigned int implode(unsigned int (*read_buf)(char* buf, unsigned int* size, void* param),
                     void (*write_buf)(char* buf, unsigned int* size, void* param), char* work_buf, void* param,
                     unsigned int* type, unsigned int* dsize);
unsigned int explode(unsigned int (*read_buf)(char* buf, unsigned int* size, void* param),
                     void (*write_buf)(char* buf, unsigned int* size, void* param), char* work_buf, void* param);
int SCompExplode(void* pvOutBuffer, int* pcbOutBuffer, void* pvInBuffer, int cbInBuffer);
}

namespace storm {
namespace {

// A non-null out_vector takes the output and grows; when it is null the output goes to out_span.
struct Io {
  std::span<const uint8_t> in;
  size_t in_pos = 0;
  std::vector<uint8_t>* out_vector = nullptr;
  std::span<uint8_t> out_span;
  size_t out_pos = 0;
};

unsigned int ReadBuf(char* buf, unsigned int* size, void* param) {
  Io& io = *static_cast<Io*>(param);
  const size_t n = std::min<size_t>(*size, io.in.size() - io.in_pos);
  if (n > 0) std::memcpy(buf, io.in.data() + io.in_pos, n);
  io.in_pos += n;
  return static_cast<unsigned int>(n);
}

void WriteBuf(char* buf, unsigned int* size, void* param) {
  Io& io = *static_cast<Io*>(param);
  if (io.out_vector) {
    io.out_vector->insert(io.out_vector->end(), buf, buf + *size);
    return;
  }
  const size_t n = std::min<size_t>(*size, io.out_span.size() - io.out_pos);
  std::memcpy(io.out_span.data() + io.out_pos, buf, n);
  io.out_pos += *size;
}

}  // namespace

std::vector<uint8_t> Implode(std::span<const uint8_t> in, unsigned mode, unsigned dictionary_size,
                             std::vector<char>& work) {
  work.assign(kWorkBufferSize, 0);
  std::vector<uint8_t> out;
  out.reserve(in.size() / 2 + 64);
  Io io;
  io.in = in;
  io.out_vector = &out;
  unsigned type = mode, dsize = dictionary_size;
  // Partial output is dropped on an error, so an empty result means failure.
  if (implode(ReadBuf, WriteBuf, work.data(), &io, &type, &dsize) != kOk) out.clear();
  return out;
}

Exploded Explode(std::span<const uint8_t> packed, std::vector<char>& work) {
  work.assign(kWorkBufferSize, 0);
  Exploded result{};
  Io io;
  io.in = packed;
  io.out_vector = &result.data;
  result.code = explode(ReadBuf, WriteBuf, work.data(), &io);
  return result;
}

unsigned ExplodeInto(std::span<const uint8_t> packed, std::span<uint8_t> out, std::vector<char>& work) {
  // A buffer that is already large enough keeps its contents from the previous call.
  if (work.size() < kWorkBufferSize) work.assign(kWorkBufferSize, 0);
  Io io;
  io.in = packed;
  io.out_span = out;
  return explode(ReadBuf, WriteBuf, work.data(), &io);
}

bool SCompExplode(std::span<const uint8_t> packed, std::span<uint8_t> out, size_t* out_size) {
  int size = static_cast<int>(out.size());
  // The leading :: picks the library function; without it the name would find this wrapper. size
  // goes in as the capacity and comes back as the reported size.
  const int ok = ::SCompExplode(out.data(), &size, const_cast<uint8_t*>(packed.data()),
                                static_cast<int>(packed.size()));
  *out_size = static_cast<size_t>(size);
  return ok != 0;
}

}  // namespace storm
