/*
 * Turns scan bytes from the keyboard port into key words in the BIOS data area's ring buffer. The
 * interrupt handler takes one byte per call and settles prefixes, modifiers and locks in the flags
 * there; for other make codes KeyWord translates under those flags and Store queues the result.
 * Readers peek with Front and advance with Drop. All state lives in the machine's memory, so a
 * program that changes the flags or pointers there changes what happens here.
 */
#include "machine/bios_keyboard.h"

#include <array>

#include "hardware/bios_data_area.h"
#include "hardware/keyboard_bios.h"
#include "hardware/keyboard_controller.h"
#include "hardware/pic.h"
#include "machine/machine.h"

namespace machine::bios_keyboard {

namespace {

using hw::bda::kLastWasE0;
using hw::bda::kRightAltHeld;
using hw::bda::kRightCtrlHeld;
constexpr uint32_t kBda = hw::bda::kBase;
constexpr uint8_t kFlags = hw::bda::kShiftFlags;
constexpr uint8_t kFlags2 = hw::bda::kShiftFlags2;
constexpr uint8_t kHead = hw::bda::kKeyboardHead;
constexpr uint8_t kTail = hw::bda::kKeyboardTail;
constexpr uint8_t kFlags3 = hw::bda::kKeyboardFlags3;

// ASCII of the main block's keys, unshifted and shifted (US layout).
constexpr std::array<char, 0x3A> kPlain = {
    0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8,   9,  'q', 'w', 'e', 'r',
    't', 'y', 'u', 'i', 'o', 'p', '[', ']', 13,  0,   'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';',
    '\'', '`', 0,  '\\', 'z', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/', 0,   '*', 0,   ' '};
// Tab has no ASCII in this table, so Shift+Tab gives 0F00h, not 0F09h.
constexpr std::array<char, 0x3A> kShifted = {
    0,   27,  '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 8,   0,  'Q', 'W', 'E', 'R',
    'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 13,  0,   'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ':',
    '"', '~', 0,   '|', 'Z', 'X', 'C', 'V', 'B', 'N', 'M', '<', '>', '?', 0,   '*', 0,   ' '};

uint8_t* Bda(Machine& m) { return m.memory() + kBda; }
const uint8_t* Bda(const Machine& m) { return const_cast<Machine&>(m).memory() + kBda; }

void Store(Machine& m, uint16_t word) {
  uint8_t* bda = Bda(m);
  uint8_t tail = bda[kTail];
  // One slot stays unused, since equal head and tail mean empty: the 16 words hold at most 15
  // keys.
  uint8_t next = NextSlot(tail);
  if (next == bda[kHead]) return;  // full: the key is lost
  bda[tail] = uint8_t(word);
  bda[tail + 1] = uint8_t(word >> 8);
  bda[kTail] = next;
}

// Scan code in the high byte, ASCII in the low. The A key (1Eh) gives 1E61h, with Shift 1E41h,
// with Ctrl 1E01h and with Alt 1E00h.
uint16_t KeyWord(uint8_t make, bool extended, uint8_t flags) {
  bool shift = flags & (hw::keyboard::kLeftShift | hw::keyboard::kRightShift);
  bool ctrl = flags & hw::keyboard::kCtrl;
  bool alt = flags & hw::keyboard::kAlt;
  uint16_t scan = uint16_t(make) << 8;
  if (extended) {
    if (make == 0x1C) return 0xE00D;  // keypad Enter
    if (make == 0x35) return 0xE02F;  // keypad /
    return scan | 0xE0;
  }
  if (make == 0x57 || make == 0x58) return uint16_t((make + 0x2E) << 8);  // F11, F12: 85h, 86h
  // Alt wins over Ctrl and Ctrl over Shift: F1 (3Bh) becomes 68h, 5Eh or 54h, and stays 3Bh alone.
  if (make >= 0x3B && make <= 0x44) {  // F1..F10
    if (alt) return uint16_t((make + 0x2D) << 8);
    if (ctrl) return uint16_t((make + 0x23) << 8);
    if (shift) return uint16_t((make + 0x19) << 8);
    return scan;
  }
  if (make < kPlain.size()) {
    char c = shift ? kShifted[make] : kPlain[make];
    if (alt) return scan;
    if (ctrl) {
      if (c >= 'a' && c <= 'z') return scan | uint8_t(c - 'a' + 1);
      if (c >= 'A' && c <= 'Z') return scan | uint8_t(c - 'A' + 1);
    }
    // Caps Lock swaps the case of letters after Shift was applied, so both together give lower
    // case; digits and signs are untouched.
    if (flags & hw::keyboard::kCapsLock) {
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return scan | uint8_t(c);
  }
  // The keypad and the rest: the scan code with ASCII 0 (keypad digits with
  // NumLock on give their digits).
  static constexpr char kKeypad[] = "789-456+1230.";
  // The string starts at 47h: 4Fh is index 8, '1', so the word is 4F31h. Holding Shift turns the
  // digits off again.
  if (make >= 0x47 && make <= 0x53 && (flags & hw::keyboard::kNumLock) && !shift)
    return scan | uint8_t(kKeypad[make - 0x47]);
  if (make == 0x4A) return scan | '-';
  if (make == 0x4E) return scan | '+';
  return scan;
}

}  // namespace

void KeyboardInterrupt() {
  Machine& m = Machine::Current();
  uint8_t byte = m.In(hw::kKeyboardData);
  uint8_t* bda = Bda(m);
  // The prefix arrives in an interrupt of its own, so a flag carries it to the next byte.
  if (byte == hw::kExtendedPrefix) {
    bda[kFlags3] |= kLastWasE0;
    m.Out(hw::kPicCommand, hw::kEndOfInterrupt);
    return;
  }
  bool extended = bda[kFlags3] & kLastWasE0;
  // Cleared ahead of the checks below, so a prefix counts for one byte only.
  bda[kFlags3] &= uint8_t(~kLastWasE0);
  if (byte == hw::kKeyboardError || byte == 0x00 || byte == hw::kPausePrefix) {
    m.Out(hw::kPicCommand, hw::kEndOfInterrupt);
    return;
  }
  bool released = byte & hw::kBreakBit;
  uint8_t make = byte & 0x7F;
  auto hold = [&](uint8_t& where, uint8_t bit) {
    if (released)
      where &= uint8_t(~bit);
    else
      where |= bit;
  };
  uint8_t& flags = bda[kFlags];
  switch (make) {
    case 0x2A:  // left Shift; E0 2A is a keyboard's fake shift
      if (!extended) hold(flags, hw::keyboard::kLeftShift);
      break;
    case 0x36:
      if (!extended) hold(flags, hw::keyboard::kRightShift);
      break;
    case 0x1D:
      // Each side has its own held bit. The common Ctrl flag drops only when both are up, so
      // releasing one Ctrl while the other is down leaves it set.
      hold(extended ? bda[kFlags3] : bda[kFlags2], extended ? kRightCtrlHeld : hw::bda::kLeftCtrlHeld);
      if ((bda[kFlags2] & hw::bda::kLeftCtrlHeld) || (bda[kFlags3] & kRightCtrlHeld))
        flags |= hw::keyboard::kCtrl;
      else
        flags &= uint8_t(~hw::keyboard::kCtrl);
      break;
    case 0x38:
      hold(extended ? bda[kFlags3] : bda[kFlags2], extended ? kRightAltHeld : hw::bda::kLeftAltHeld);
      if ((bda[kFlags2] & hw::bda::kLeftAltHeld) || (bda[kFlags3] & kRightAltHeld))
        flags |= hw::keyboard::kAlt;
      else
        flags &= uint8_t(~hw::keyboard::kAlt);
      break;
    case 0x3A:
    case 0x45:
    case 0x46: {
      uint8_t bit = make == 0x3A ? hw::keyboard::kCapsLock : make == 0x45 ? hw::keyboard::kNumLock
                                                                           : hw::keyboard::kScrollLock;
      // The lock toggles on the first make; bits 4-7 of 18h say it is held.
      if (!released && !(bda[kFlags2] & bit)) flags ^= bit;
      // Must follow the toggle: set before it, the bit would block the first make as well.
      hold(bda[kFlags2], bit);
      break;
    }
    default:
      if (!released) {
        // With NumLock on, the keypad's 52h is the digit 0 and leaves the insert state alone.
        if (make == 0x52 && (extended || !(flags & hw::keyboard::kNumLock))) flags ^= hw::keyboard::kInsert;
        Store(m, KeyWord(make, extended, flags));
      }
      break;
  }
  m.Out(hw::kPicCommand, hw::kEndOfInterrupt);
}

bool BufferEmpty(const Machine& m) { return Bda(m)[kHead] == Bda(m)[kTail]; }

int BufferCount(const Machine& m) {
  // Slots are two bytes. With the head at slot 14 and the tail at slot 2 the difference is -12,
  // and adding 16 gives 4 keys.
  int n = (Bda(m)[kTail] - Bda(m)[kHead]) / 2;
  return n < 0 ? n + kBufferWords : n;
}

uint8_t NextSlot(uint8_t slot) {
  uint8_t next = uint8_t(slot + 2);
  return next >= hw::bda::kKeyboardBufferEnd ? uint8_t(hw::bda::kKeyboardBuffer) : next;
}

std::optional<uint16_t> Front(const Machine& m) {
  const uint8_t* bda = Bda(m);
  if (bda[kHead] == bda[kTail]) return std::nullopt;
  uint8_t head = bda[kHead];
  return uint16_t(bda[head] | bda[head + 1] << 8);
}

// Needs a key in the buffer: moving the head past an equal tail would make 15 stale slots look
// filled.
void Drop(Machine& m) {
  uint8_t* bda = Bda(m);
  bda[kHead] = NextSlot(bda[kHead]);
}

}  // namespace machine::bios_keyboard

