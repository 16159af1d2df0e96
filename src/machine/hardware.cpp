// The hardware layer's functions, carried out by the current machine.
#include <cstring>
#include <vector>

#include "hardware/cpu.h"
#include "hardware/dos.h"
#include "hardware/memory.h"
#include "hardware/ports.h"
#include "hardware/video_bios.h"
#include "machine/machine.h"

namespace {
// The current machine is asked for at each call; no reference to it is kept here.
machine::Machine& M() { return machine::Machine::Current(); }
using machine::Hex;
}  // namespace

namespace hw {

uint8_t In(uint16_t port) { return M().In(port); }
void Out(uint16_t port, uint8_t value) { M().Out(port, value); }
void OutString(uint16_t port, const uint8_t* data, size_t count) { M().OutString(port, data, count); }

void DisableInterrupts() { M().SetInterruptFlag(false); }
void EnableInterrupts() { M().SetInterruptFlag(true); }
bool InterruptsEnabled() { return M().interrupt_flag(); }

InterruptHandler GetVector(uint8_t number) {
  // The check comes first so that no text is built while tracing is off.
  if (M().tracing()) M().TraceLine("dos", "getvect " + Hex(number, 2));
  return M().vector(number);
}

void SetVector(uint8_t number, InterruptHandler handler) {
  if (M().tracing()) M().TraceLine("dos", "setvect " + Hex(number, 2));
  M().SetVector(number, handler);
}

void CallInterruptHandler(InterruptHandler handler) { M().CallInterruptHandler(handler); }
void Idle() { M().Idle(); }
void Delay(uint32_t delay_ms) { M().Delay(delay_ms); }
void WaitVerticalRetrace() { M().WaitVerticalRetrace(); }

uint32_t PhysicalAddress(FarPointer p) { return PhysicalAddress(p.segment, p.offset); }
// The mask wraps an address beyond the end of memory to its start, which works only while
// kMemorySize is a power of two. Only the address given is wrapped: a caller that walks on from
// the pointer must stay within memory itself.
uint8_t* Physical(uint32_t address) { return M().memory() + (address & (kMemorySize - 1)); }

uint8_t PeekByte(uint16_t segment, uint16_t offset) { return *RealPointer(segment, offset); }
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  // The second offset is cut to 16 bits, so a word at offset FFFFh takes its high byte from offset
  // 0 of the same segment and not from the next one.
  return uint16_t(PeekByte(segment, offset) | PeekByte(segment, uint16_t(offset + 1)) << 8);
}
uint32_t PeekDword(uint16_t segment, uint16_t offset) {
  // The high word is widened before the shift; as a promoted int, a word of 8000h or more would be
  // shifted into the sign bit.
  return PeekWord(segment, offset) | uint32_t(PeekWord(segment, uint16_t(offset + 2))) << 16;
}
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) { *RealPointer(segment, offset) = value; }
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  PokeByte(segment, offset, uint8_t(value));
  PokeByte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}
void PokeDword(uint16_t segment, uint16_t offset, uint32_t value) {
  PokeWord(segment, offset, uint16_t(value));
  PokeWord(segment, uint16_t(offset + 2), uint16_t(value >> 16));
}

// Splits a linear address into the highest segment that reaches it and an offset of 0 to 15:
// 12345h becomes 1234h:0005h. The segment has 16 bits, so the address must be below 100000h.
static FarPointer Normalise(uint32_t address) { return FarPointer{uint16_t(address & 15), uint16_t(address >> 4)}; }

std::optional<FarPointer> HeapAllocate(uint32_t size_bytes) {
  auto address = M().heap.Allocate(size_bytes);
  if (!address) return std::nullopt;
  return Normalise(*address);
}
// The heap counts in linear addresses, so the far pointer is turned back into one; the caller
// supplies the size of the block.
void HeapFree(FarPointer block, uint32_t size_bytes) { M().heap.Free(PhysicalAddress(block), size_bytes); }
FarPointer HeapMark() { return Normalise(M().heap.Mark()); }
void HeapRelease(FarPointer mark) { M().heap.Release(PhysicalAddress(mark)); }
uint32_t HeapLargestFree() { return M().heap.LargestFree(); }
uint32_t HeapTotalFree() { return M().heap.TotalFree(); }

// Video BIOS calls that the VGA model does not take over.
void SetCursor(uint8_t row, uint8_t column) {
  // The row goes in the high byte of dx and the column in the low one: row 5, column 10 is 050Ah.
  if (M().tracing()) M().TraceLine("int", "10 ax=0200 dx=" + Hex(uint32_t(row) << 8 | column, 4));
  M().video.SetCursor(row, column);
}
CursorPosition GetCursor() {
  CursorPosition at{M().video.cursor_row(), M().video.cursor_column()};
  if (M().tracing()) M().TraceLine("int", "10 ax=0300 -> dx=" + Hex(uint32_t(at.row) << 8 | at.column, 4));
  return at;
}
void Teletype(uint8_t ch) {
  if (M().tracing()) M().TraceLine("int", "10 ax=0e" + Hex(ch, 2));
  M().video.Teletype(ch);
}
void WriteString(uint8_t row, uint8_t column, uint8_t attribute, std::string_view text) {
  if (M().tracing())
    M().TraceLine("int", "10 ax=1301 bx=" + Hex(attribute, 4) + " cx=" + Hex(uint32_t(text.size()), 4) +
                             " dx=" + Hex(uint32_t(row) << 8 | column, 4) + " " + machine::QuotedText(text));
  // The length is passed along with the pointer because a string_view need not end in a zero byte.
  M().video.WriteString(row, column, attribute, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
VideoModeInfo GetVideoMode() {
  if (M().tracing()) M().TraceLine("int", "10 ax=0f00");
  return VideoModeInfo{M().video.mode(), M().video.columns(), 0};
}

}  // namespace hw

namespace hw::dos {

namespace {
const char* AccessWord(Access a) { return a == Access::Read ? "r" : a == Access::Write ? "w" : "rw"; }

// A success leaves the pending error alone, so a failure stays to be seen through later calls that
// succeed, until TakeError fetches it or another error replaces it.
void Fail(uint16_t error) {
  if (error) M().dos.pending_error = error;
}
// Both arguments are worked out before the call, even on an error, so callers must not dereference
// an empty result when they build `ok`.
std::string Result(uint16_t error, const std::string& ok) { return error ? "error " + Hex(error, 2) : ok; }
}  // namespace

std::optional<Handle> Open(std::string_view name, Access access) {
  // Needs no starting value here or in the calls below: each DosFiles operation sets it to 0
  // before anything else can return.
  uint16_t error;
  auto h = M().dos.Open(name, uint8_t(access), error);
  if (M().tracing())
    M().TraceLine("dos", "open " + std::string(name) + " " + AccessWord(access) + " -> " +
                             Result(error, h ? Hex(*h, 1) : ""));
  Fail(error);
  return h;
}

std::optional<Handle> Create(std::string_view name) {
  uint16_t error;
  auto h = M().dos.Create(name, error);
  if (M().tracing()) M().TraceLine("dos", "create " + std::string(name) + " -> " + Result(error, h ? Hex(*h, 1) : ""));
  Fail(error);
  return h;
}

// A host failure part way through returns the bytes read before it and sets the pending error too;
// the trace then shows the error and not the count. The end of the file is just a smaller count.
uint16_t Read(Handle handle, void* buffer, uint16_t count) {
  uint16_t error;
  uint16_t n = M().dos.Read(handle, buffer, count, error);
  if (M().tracing()) M().TraceLine("dos", "read " + Hex(handle, 1) + " " + Hex(count, 1) + " -> " + Result(error, Hex(n, 1)));
  Fail(error);
  return n;
}

// The count must be compared with what was asked: a full disk gives a smaller one and sets no
// pending error. A count of 0 is not idle, as it cuts or extends the file to the current position.
uint16_t Write(Handle handle, const void* buffer, uint16_t count) {
  uint16_t error;
  uint16_t n = M().dos.Write(handle, buffer, count, error);
  if (M().tracing()) M().TraceLine("dos", "write " + Hex(handle, 1) + " " + Hex(count, 1) + " -> " + Result(error, Hex(n, 1)));
  Fail(error);
  return n;
}

std::optional<uint32_t> Seek(Handle handle, int32_t offset, SeekFrom from) {
  uint16_t error;
  auto at = M().dos.Seek(handle, offset, uint8_t(from), error);
  if (M().tracing())
    M().TraceLine("dos", "seek " + Hex(handle, 1) + " " + Hex(uint32_t(offset), 1) + " " + std::to_string(int(from)) +
                             " -> " + Result(error, at ? Hex(*at, 1) : ""));
  Fail(error);
  return at;
}

bool Commit(Handle handle) {
  uint16_t error;
  bool ok = M().dos.Commit(handle, error);
  if (M().tracing()) M().TraceLine("dos", "commit " + Hex(handle, 1) + " -> " + Result(error, "ok"));
  Fail(error);
  return ok;
}

// The handle is free again even when the host's close reports an error, so a failed close must not
// be tried again: the number may by then belong to another file. Handles below
// DosFiles::kFirstFree are refused.
bool Close(Handle handle) {
  uint16_t error;
  bool ok = M().dos.Close(handle, error);
  if (M().tracing()) M().TraceLine("dos", "close " + Hex(handle, 1) + " -> " + Result(error, "ok"));
  Fail(error);
  return ok;
}

bool Delete(std::string_view name) {
  uint16_t error;
  bool ok = M().dos.Delete(name, error);
  if (M().tracing()) M().TraceLine("dos", "delete " + std::string(name) + " -> " + Result(error, "ok"));
  Fail(error);
  return ok;
}

bool Rename(std::string_view from, std::string_view to) {
  uint16_t error;
  bool ok = M().dos.Rename(from, to, error);
  if (M().tracing())
    M().TraceLine("dos", "rename " + std::string(from) + " " + std::string(to) + " -> " + Result(error, "ok"));
  Fail(error);
  return ok;
}

// Reading the error clears it, so a second call gives 0 unless something has failed in between.
uint16_t TakeError() {
  uint16_t e = M().dos.pending_error;
  M().dos.pending_error = 0;
  return e;
}

// Unlike Fail, this stores 0 as well, which clears a pending error.
void SetError(uint16_t error) { M().dos.pending_error = error; }

// The byte at 80h of the PSP holds the tail's length and the text starts at 81h. The length alone
// ends the string; no terminator is looked for.
static std::string CommandTail() {
  const uint8_t* psp = M().memory() + uint32_t(machine::Machine::kPspSegment) * 16;
  return std::string(reinterpret_cast<const char*>(psp + 0x81), psp[0x80]);
}

// Spaces and tabs separate arguments and quotes have no special meaning: a tail of " A  B.TXT "
// gives "A" and "B.TXT".
static std::vector<std::string> SplitTail() {
  std::vector<std::string> args;
  std::string tail = CommandTail();
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    // Blanks at the end of the tail leave nothing after them, and this keeps that from becoming an
    // empty argument.
    if (i > start) args.push_back(tail.substr(start, i - start));
  }
  return args;
}

int ArgumentCount() { return int(SplitTail().size()); }

// Arguments count from 1; index 0, like one past the last, gives an empty string. The tail is
// split afresh on each call, so a change to the PSP in memory is seen.
std::string Argument(int index) {
  auto args = SplitTail();
  if (index < 1 || index > int(args.size())) return std::string();
  return args[size_t(index - 1)];
}

void WriteConsole(std::string_view text) {
  // One line for the whole text, which DOS writes a character at a time.
  if (M().tracing()) M().TraceLine("dos", "console " + machine::QuotedText(text));
  // The characters go straight to the video model and not through hw::Teletype, which would add a
  // trace line for each. The cast keeps codes above 127 from turning negative where char is
  // signed.
  for (char c : text) M().video.Teletype(uint8_t(c));
}

void WriteStandardError(std::string_view text) { M().WriteStandardError(text); }

}  // namespace hw::dos
