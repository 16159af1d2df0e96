// The VGA's frame timing in mode 13h (and, to within 0.001 Hz, mode 3):
// 800 dots a line at 25.175 MHz, 449 lines a frame (70.086 Hz); the vertical
// retrace (3DAh bit 3) is up during lines 412 and 413.
//
// Times are worked out in whole dots and converted to ns once, so frame n's
// retrace starts at floor(dots * 40000 / 1007) ns with no accumulated error
// (1 dot = 1e9 / 25 175 000 ns = 40000 / 1007 ns).
#pragma once
#include <cstdint>

namespace machine::vga_timing {

constexpr uint64_t kDotsPerLine = 800;
constexpr uint64_t kLinesPerFrame = 449;
constexpr uint64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;  // 359200
constexpr uint64_t kRetraceStartLine = 412;
constexpr uint64_t kRetraceLines = 2;

constexpr uint64_t DotsToNs(uint64_t dots) { return dots * 40000 / 1007; }
// The first dot at or after t_ns.
constexpr uint64_t NsToDotCeil(uint64_t t_ns) { return (t_ns * 1007 + 39999) / 40000; }

constexpr uint64_t RetraceStartNs(uint64_t frame) {
  return DotsToNs(frame * kDotsPerFrame + kRetraceStartLine * kDotsPerLine);
}
constexpr uint64_t RetraceEndNs(uint64_t frame) {
  return DotsToNs(frame * kDotsPerFrame + (kRetraceStartLine + kRetraceLines) * kDotsPerLine);
}

// The frame whose retrace is the first to start strictly after t_ns.
constexpr uint64_t NextRetraceFrame(uint64_t t_ns) {
  uint64_t frame = t_ns / DotsToNs(kDotsPerFrame);
  if (frame > 0) --frame;
  while (RetraceStartNs(frame) <= t_ns) ++frame;
  return frame;
}

constexpr bool InRetrace(uint64_t t_ns) {
  uint64_t frame = NextRetraceFrame(t_ns);
  return frame > 0 && t_ns < RetraceEndNs(frame - 1);
}

static_assert(RetraceStartNs(0) == 13092353);  // 13.092 ms into the first frame
static_assert(NextRetraceFrame(0) == 0 && NextRetraceFrame(RetraceStartNs(0)) == 1);

}  // namespace machine::vga_timing
