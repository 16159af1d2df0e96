// The hardware layer's DOS services: files, the pending error, the command
// line, console output and standard error.
#include <string>
#include <vector>

#include "hardware/dos.h"
#include "machine/machine.h"

namespace {
machine::Machine& M() { return machine::Machine::Current(); }
using machine::Hex;
}  // namespace

namespace hw::dos {

namespace {
const char* AccessWord(Access a) { return a == Access::Read ? "r" : a == Access::Write ? "w" : "rw"; }

// Keeps the latest failure until TakeError collects it. Success leaves the pending error alone: an
// open failing with 2 followed by a close that works still leaves 2 to be taken.
void Fail(uint16_t error) {
  if (error) M().dos.pending_error = error;
}
// Both arguments are evaluated before the choice is made, so callers with an optional result must
// test it before formatting it, even though the text goes unused on an error.
std::string Result(uint16_t error, const std::string& ok) { return error ? "error " + Hex(error, 2) : ok; }
}  // namespace

std::optional<Handle> Open(std::string_view name, Access access) {
  // The machine's DOS call has to fill this in on success too, as zero, because Result and Fail
  // both read it afterwards. The other file calls here rely on the same.
  uint16_t error;
  auto h = M().dos.Open(name, uint8_t(access), error);
  // Traced after the call, since the line carries its outcome.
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

uint16_t Read(Handle handle, void* buffer, uint16_t count) {
  uint16_t error;
  uint16_t n = M().dos.Read(handle, buffer, count, error);
  if (M().tracing()) M().TraceLine("dos", "read " + Hex(handle, 1) + " " + Hex(count, 1) + " -> " + Result(error, Hex(n, 1)));
  Fail(error);
  // The count comes back on failure as well, so the caller learns of an error from TakeError.
  return n;
}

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
  // The signed offset is traced as its 32-bit pattern: -1 shows as FFFFFFFFh.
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

// Reading clears the error, so a second call with no failure in between returns 0.
uint16_t TakeError() {
  uint16_t e = M().dos.pending_error;
  M().dos.pending_error = 0;
  return e;
}

// Unlike Fail, this stores zero as well, which clears a pending error.
void SetError(uint16_t error) { M().dos.pending_error = error; }

// The program segment prefix holds the tail's length in the byte at 80h and its text from 81h. It
// is read from the machine's memory on each call, so a change made there shows in the next one.
static std::string CommandTail() {
  const uint8_t* psp = M().memory() + uint32_t(machine::Machine::kPspSegment) * 16;
  return std::string(reinterpret_cast<const char*>(psp + 0x81), psp[0x80]);
}

// Splits at runs of blanks and tabs, with no quoting: a tail of " /a  b" gives "/a" and "b".
static std::vector<std::string> SplitTail() {
  std::vector<std::string> args;
  std::string tail = CommandTail();
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    // Trailing blanks bring the scan to the end with nothing collected; the test keeps them from
    // adding an empty argument.
    if (i > start) args.push_back(tail.substr(start, i - start));
  }
  return args;
}

int ArgumentCount() { return int(SplitTail().size()); }

// Arguments count from 1. Index 0, where a C program would find its own name, gives an empty
// string, as does one past the last.
std::string Argument(int index) {
  auto args = SplitTail();
  if (index < 1 || index > int(args.size())) return std::string();
  return args[size_t(index - 1)];
}

void WriteConsole(std::string_view text) {
  // One line for the whole text, which DOS writes a character at a time.
  if (M().tracing()) M().TraceLine("dos", "console " + machine::QuotedText(text));
  // The cast keeps characters from 80h up in the range 128 to 255 where char is signed.
  for (char c : text) M().video.Teletype(uint8_t(c));
}

void WriteStandardError(std::string_view text) { M().WriteStandardError(text); }

}  // namespace hw::dos
