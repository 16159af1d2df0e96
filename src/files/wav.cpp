#include "files/wav.h"

namespace files {

namespace {

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const char* text) {
  for (; *text; ++text) out.push_back(uint8_t(*text));
}

}  // namespace

std::vector<uint8_t> EncodeWav(uint32_t rate_hz, std::span<const uint8_t> samples) {
  std::vector<uint8_t> bytes;
  bytes.reserve(44 + samples.size());
  PutText(bytes, "RIFF");
  PutLittleEndian(bytes, uint32_t(36 + samples.size()), 4);
  PutText(bytes, "WAVEfmt ");
  PutLittleEndian(bytes, 16, 4);
  PutLittleEndian(bytes, 1, 2);  // PCM
  PutLittleEndian(bytes, 1, 2);  // mono
  PutLittleEndian(bytes, rate_hz, 4);
  PutLittleEndian(bytes, rate_hz, 4);  // bytes per second
  PutLittleEndian(bytes, 1, 2);  // block align
  PutLittleEndian(bytes, 8, 2);  // bits per sample
  PutText(bytes, "data");
  PutLittleEndian(bytes, uint32_t(samples.size()), 4);
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  return bytes;
}

}  // namespace files
