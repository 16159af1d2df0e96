/*
 * Keeps the state and small services the screens share. The program ends by exception: EndProgram
 * throws, and RunCleanupChain then works through the registered clean-ups, absorbing any further
 * end they raise. A failed GetMem takes the same way out through OutOfMemoryStop. ResetState
 * empties the chain, so it has to run before the first AddCleanup.
 */
#include "frame/frame.h"

#include <vector>

#include "hardware/dos.h"
#include "hardware/video_bios.h"

namespace frame {

uint8_t ExitCode = 0;
hw::FarPointer MenuMark{};
uint16_t MusicModule = 0;

namespace {
std::vector<Cleanup> g_cleanups;
}

void ResetState() {
  ExitCode = 0;
  MenuMark = {};
  MusicModule = 0;
  g_cleanups.clear();
}

void EndProgram(uint8_t code) { throw ProgramEnd{code}; }

void AddCleanup(Cleanup cleanup) { g_cleanups.push_back(cleanup); }

void RunCleanupChain() {
  while (!g_cleanups.empty()) {
    Cleanup cleanup = g_cleanups.back();
    // Removed before the call, so a clean-up that throws is not run twice, and one that adds
    // another has it run next.
    g_cleanups.pop_back();
    try {
      cleanup();
    } catch (const ProgramEnd& end) {
      // A clean-up that ends the program sets the exit code; the rest of the
      // chain still runs.
      ExitCode = end.code;
    }
  }
}

// upper_text must already be in capitals, since only the argument is converted.
bool HasArgument(std::string_view upper_text) {
  int count = hw::dos::ArgumentCount();
  for (int i = 1; i <= count; ++i) {
    std::string arg = hw::dos::Argument(i);
    for (char& c : arg)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (arg == upper_text) return true;
  }
  return false;
}

void DisplayOff() { hw::SetDisplayRefresh(false); }
void DisplayOn() { hw::SetDisplayRefresh(true); }

void ReleaseToMark() { hw::HeapRelease(MenuMark); }

std::string IntToText(int32_t value) { return std::to_string(value); }

int32_t TextToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return 0;
  int64_t value = 0;
  if (text[i] == '$') {
    ++i;
    if (i >= text.size()) return 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return 0;
      value = value * 16 + digit;
      // Tested after each digit, so value cannot overflow 64 bits however long the text is.
      if (value > 0xFFFFFFFFll) return 0;
    }
    // Hexadecimal gives the 32 bits as they stand: $FFFFFFFF is -1.
    int32_t bits = int32_t(uint32_t(value));
    // Negated as unsigned because the lowest int32_t has no positive counterpart: -$80000000 stays
    // -2147483648.
    return negative ? int32_t(0u - uint32_t(bits)) : bits;
  }
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // Lets 2147483648 through, which is valid after a minus sign; the test after the loop turns it
    // down without one.
    if (value > 2147483648ll) return 0;
  }
  if (!negative && value > 2147483647ll) return 0;
  return int32_t(negative ? -value : value);
}

hw::FarPointer GetMem(uint32_t size_bytes) {
  auto block = hw::HeapAllocate(size_bytes);
  // OutOfMemoryStop throws, so block holds a value at the return.
  if (!block) OutOfMemoryStop();
  return *block;
}

void FreeMem(hw::FarPointer block, uint32_t size_bytes) { hw::HeapFree(block, size_bytes); }

void OutOfMemoryStop() {
  hw::dos::WriteStandardError("Runtime error 203: heap overflow.\n");
  EndProgram(kExitOutOfMemory);
}

}  // namespace frame
