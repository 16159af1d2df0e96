// The score table's glyph file read as its loader reads it, over arbitrary
// bytes, without the machine: each glyph's header gives its size, 4 + width
// x height, as long as that fits 16 bits and a frames block at most that;
// the walk from glyph to glyph never leaves the file.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/font.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace font = formats::font;
  const std::span<const uint8_t> file(data, size);
  size_t at = 0;
  for (int glyph = 0; glyph < 256 && size - at >= font::kFrameHeaderBytes; ++glyph) {
    const auto header = file.subspan(at).first<font::kFrameHeaderBytes>();
    const uint64_t width = uint64_t(header[0] | header[1] << 8), height = uint64_t(header[2] | header[3] << 8);
    const uint32_t stored = font::StoredFrameBytes(header);
    Check(stored == 4 + width * height);
    const auto glyph_size = font::GlyphSize(header);
    const auto block_size = font::FrameBlockSize(header);
    Check(glyph_size.has_value() == (stored <= 0xFFFF));
    Check(block_size.has_value() == (stored <= font::kMaxBlockBytes));
    if (block_size) Check(glyph_size && *glyph_size == *block_size);
    if (!glyph_size) break;  // a glyph over 16 bits ends the file
    Check(*glyph_size == stored);
    at += std::min<size_t>(*glyph_size, size - at);
    Check(at <= size);
  }
  return 0;
}
