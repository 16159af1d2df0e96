// WAV files' bytes: the DSP's output stream as a headless run records it.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace files {

// 8-bit unsigned mono `samples` at `rate_hz` as a PCM WAV file's bytes.
std::vector<uint8_t> EncodeWav(uint32_t rate_hz, std::span<const uint8_t> samples);

}  // namespace files
