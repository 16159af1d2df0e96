// The frames table over an arbitrary frames entry: frames back to back from
// offset 0, each block the size its header gives and within one heap
// block, no frame described outside the entry, and the table ending only
// where the format ends it (the entry's end, a header cut short, the 256th
// frame, a frame too large for a block).
#include <array>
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
  const std::span<const uint8_t> entry(data, size);
  std::array<font::FrameSpan, font::kMaxFrames + 1> table;
  const size_t count = font::SplitFrames(entry, table);
  Check(count <= font::kMaxFrames);
  size_t end = 0;
  for (size_t i = 0; i < count; ++i) {
    const font::FrameSpan& f = table[i];
    Check(f.offset == end);
    const auto header = entry.subspan(f.offset).first<font::kFrameHeaderBytes>();
    Check(f.block_size == font::StoredFrameBytes(header));
    Check(f.block_size >= font::kFrameHeaderBytes && f.block_size <= font::kMaxBlockBytes);
    Check(f.stored <= f.block_size && f.offset + f.stored <= size);
    // Only the last frame may be cut short.
    Check(f.stored == f.block_size || (i + 1 == count && f.offset + f.stored == size));
    end = f.offset + f.stored;
  }
  if (count < font::kMaxFrames && size - end >= font::kFrameHeaderBytes)
    Check(!font::FrameBlockSize(entry.subspan(end).first<font::kFrameHeaderBytes>()));

  // A shorter table stops at the same frames.
  std::array<font::FrameSpan, 3> few;
  const size_t some = font::SplitFrames(entry, few);
  Check(some == std::min<size_t>(count, few.size()));
  for (size_t i = 0; i < some; ++i) Check(few[i].offset == table[i].offset && few[i].stored == table[i].stored);
  return 0;
}
