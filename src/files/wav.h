// WAV files' bytes: the DSP's output stream as a headless run records it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/files.h"

namespace files {

// 8-bit unsigned mono `samples` at `rate_hz` as a PCM WAV file's bytes.
std::vector<uint8_t> EncodeWav(uint32_t rate_hz, std::span<const uint8_t> samples);

// The RIFF and data sizes of a WAV file whose length is not known when its
// header goes out (a FIFO or a device): the largest a 32-bit size can say,
// as programs writing WAV to a pipe do; a reader takes the samples up to the
// end of the stream.
constexpr uint32_t kWavUnknownLength = 0xFFFFFFFF;

// A WAV file written as its samples come, under the rules of WriteWhole.
// A file is put in place whole by Finish, its header then giving the final
// rate and sizes: the same bytes as EncodeWav of every sample. A FIFO or a
// device gets the header (the rate of the first samples, both sizes
// kWavUnknownLength) with the first samples, and the samples as they come.
class WavWriter {
 public:
  // Opens the new file; false with the reason in `error`.
  bool Open(const std::string& path, std::string& error);
  bool is_open() const { return file_.stream() != nullptr; }
  // Appends samples played at `rate_hz`. A failed write is kept for Finish;
  // what comes after it is dropped.
  void Append(uint32_t rate_hz, std::span<const uint8_t> samples);
  // The last samples, then the file put in place; false with the reason in
  // `error` (the first failure), the target then as it was (a stream keeps
  // what it got).
  bool Finish(uint32_t rate_hz, std::span<const uint8_t> samples, std::string& error);
  uint64_t samples_written() const { return samples_; }

 private:
  bool Write(std::span<const uint8_t> bytes);

  FileInProgress file_;
  bool header_written_ = false;
  uint64_t samples_ = 0;
  std::string error_;
};

}  // namespace files
