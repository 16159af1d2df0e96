#include "files/wav.h"

#include <cerrno>
#include <cstring>

namespace files {

namespace {

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const char* text) {
  for (; *text; ++text) out.push_back(uint8_t(*text));
}

// The 44 bytes before the samples; `data_size` kWavUnknownLength gives the
// same in the RIFF size.
std::vector<uint8_t> WavHeader(uint32_t rate_hz, uint32_t data_size) {
  std::vector<uint8_t> bytes;
  bytes.reserve(44);
  PutText(bytes, "RIFF");
  PutLittleEndian(bytes, data_size == kWavUnknownLength ? kWavUnknownLength : uint32_t(36 + data_size), 4);
  PutText(bytes, "WAVEfmt ");
  PutLittleEndian(bytes, 16, 4);
  PutLittleEndian(bytes, 1, 2);  // PCM
  PutLittleEndian(bytes, 1, 2);  // mono
  PutLittleEndian(bytes, rate_hz, 4);
  PutLittleEndian(bytes, rate_hz, 4);  // bytes per second
  PutLittleEndian(bytes, 1, 2);  // block align
  PutLittleEndian(bytes, 8, 2);  // bits per sample
  PutText(bytes, "data");
  PutLittleEndian(bytes, data_size, 4);
  return bytes;
}

}  // namespace

std::vector<uint8_t> EncodeWav(uint32_t rate_hz, std::span<const uint8_t> samples) {
  std::vector<uint8_t> bytes = WavHeader(rate_hz, uint32_t(samples.size()));
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  return bytes;
}

bool WavWriter::Open(const std::string& path, std::string& error) {
  header_written_ = false;
  samples_ = 0;
  error_.clear();
  return file_.Open(path, WriteRules{}, error);
}

bool WavWriter::Write(std::span<const uint8_t> bytes) {
  if (!error_.empty() || !file_.stream()) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_.stream()) != bytes.size()) {
    error_ = std::strerror(errno);
    return false;
  }
  return true;
}

void WavWriter::Append(uint32_t rate_hz, std::span<const uint8_t> samples) {
  if (samples.empty()) return;
  if (!header_written_) {
    // A file gets its real header at the end; a stream cannot be gone back
    // over, so it gets the rate now and the unknown length.
    Write(WavHeader(rate_hz, kWavUnknownLength));
    header_written_ = true;
  }
  if (Write(samples)) samples_ += samples.size();
  // A FIFO's reader gets each piece as it comes, not a buffer's worth late.
  if (file_.writes_in_place() && error_.empty() && std::fflush(file_.stream()) != 0) error_ = std::strerror(errno);
}

bool WavWriter::Finish(uint32_t rate_hz, std::span<const uint8_t> samples, std::string& error) {
  Append(rate_hz, samples);
  if (!header_written_) {
    Write(WavHeader(rate_hz, 0));
    header_written_ = true;
  }
  if (error_.empty() && !file_.writes_in_place()) {
    // Sizes past 4 GB cannot be said: the largest is given instead.
    const uint32_t data_size = samples_ > 0xFFFFFFFFu - 36 ? kWavUnknownLength : uint32_t(samples_);
    if (std::fseek(file_.stream(), 0, SEEK_SET) != 0) error_ = std::strerror(errno);
    Write(WavHeader(rate_hz, data_size));
  }
  if (!error_.empty()) {
    error = error_;
    file_.Discard();
    return false;
  }
  return file_.Commit(error);
}

}  // namespace files
