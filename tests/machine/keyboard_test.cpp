// The keyboard controller and the machine's BIOS keyboard: one IRQ 1 per
// byte, E0h prefixes of their own, typematic makes for the last key only,
// and the BIOS buffer and shift flags kept by the power-on INT 09h.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hardware/cpu.h"
#include "hardware/keyboard_bios.h"
#include "hardware/memory.h"
#include "hardware/ports.h"
#include "machine/bios_keyboard.h"
#include "support/support.h"

namespace {

struct Received {
  uint64_t at_ns;
  uint8_t byte;
  bool operator==(const Received&) const = default;
};

// A handler that reads each byte and acknowledges it, as a program's own
// keyboard handler would.
struct Recorder {
  static inline std::vector<Received> bytes;
  static inline bool read_port = true;
  static void Handler() {
    auto& m = machine::Machine::Current();
    if (read_port) bytes.push_back({m.now_ns(), hw::In(0x60)});
    else bytes.push_back({m.now_ns(), 0});
    hw::Out(0x20, 0x20);
  }
};

class KeyboardController : public testing::Test {
 protected:
  void SetUp() override {
    Recorder::bytes.clear();
    Recorder::read_port = true;
    m = test::FreshMachine(dir.path());
  }
  void TakeOver() { hw::SetVector(0x09, Recorder::Handler); }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    for (auto r : Recorder::bytes) out.push_back(r.byte);
    return out;
  }
  test::ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
};

TEST_F(KeyboardController, ExtendedKeysSendThePrefixBeforeMakeAndBreakEachWithItsOwnIrq) {
  TakeOver();
  m->keyboard.Press(0x48, true);   // grey Up
  m->keyboard.Release(0x48, true);
  m->keyboard.Press(0x1E, false);  // A
  m->keyboard.Release(0x1E, false);
  m->AdvanceTo(100'000'000);
  EXPECT_EQ(Bytes(), (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x1E, 0x9E}));
  // One byte a millisecond on the line.
  for (size_t i = 0; i < Recorder::bytes.size(); ++i)
    EXPECT_EQ(Recorder::bytes[i].at_ns, i * machine::KeyboardController::kByteTimeNs) << "byte " << i;
}

TEST_F(KeyboardController, TheNextByteWaitsUntil60hIsRead) {
  Recorder::read_port = false;
  TakeOver();
  m->keyboard.Send({0x1E, 0x9E});
  m->AdvanceTo(50'000'000);
  ASSERT_EQ(Recorder::bytes.size(), 1u) << "no second IRQ while the first byte is unread";
  EXPECT_TRUE(m->keyboard.output_full());
  EXPECT_EQ(hw::In(0x64) & 0x01, 0x01);
  EXPECT_EQ(hw::In(0x60), 0x1E);
  // The second byte has been on the line long enough: it follows the read.
  EXPECT_EQ(Recorder::bytes.size(), 2u);
  EXPECT_EQ(hw::In(0x60), 0x9E);
  EXPECT_EQ(hw::In(0x64) & 0x01, 0x00);
  EXPECT_EQ(hw::In(0x60), 0x9E) << "an empty buffer reads the last byte again";
  m->AdvanceTo(m->now_ns() + 50'000'000);
  EXPECT_EQ(Recorder::bytes.size(), 2u);
}

TEST_F(KeyboardController, TheAcknowledgePulseOn61hChangesNothing) {
  TakeOver();
  hw::Out(0x61, 0x03);
  m->keyboard.Send({0x10});
  m->AdvanceTo(1'000'000);
  uint8_t b = hw::In(0x61);
  hw::Out(0x61, b | 0x80);
  hw::Out(0x61, b & 0x7F);
  EXPECT_EQ(hw::In(0x61) & 0x0F, 0x03);
  EXPECT_EQ(Bytes(), std::vector<uint8_t>{0x10});
}

TEST_F(KeyboardController, OnlyTheLastKeyPressedRepeatsAfterTheDelayAndAtTheRate) {
  TakeOver();
  using K = machine::KeyboardController;
  m->keyboard.Press(0x1E, false);  // A at 0
  m->AdvanceTo(200'000'000);
  m->keyboard.Press(0x4B, true);   // grey Left at 200 ms: A stops repeating
  m->AdvanceTo(200'000'000 + K::kTypematicDelayNs + 3 * K::kTypematicPeriodNs + 1'000'000);
  m->keyboard.Release(0x4B, true);  // A still held, but nothing repeats now
  m->AdvanceTo(3'000'000'000);
  std::vector<Received> expected = {{0, 0x1E}, {200'000'000, 0xE0}, {201'000'000, 0x4B}};
  for (uint64_t n = 0; n < 4; ++n) {
    uint64_t at = 200'000'000 + K::kTypematicDelayNs + n * K::kTypematicPeriodNs;
    expected.push_back({at, 0xE0});
    expected.push_back({at + K::kByteTimeNs, 0x4B});
  }
  uint64_t release_at = 200'000'000 + K::kTypematicDelayNs + 3 * K::kTypematicPeriodNs + 1'000'000;
  expected.push_back({release_at + 1'000'000, 0xE0});  // the line is still busy with the last repeat
  expected.push_back({release_at + 2'000'000, 0xCB});
  EXPECT_EQ(Recorder::bytes, expected);
}

// The power-on INT 09h and INT 16h.
class BiosKeyboard : public KeyboardController {
 protected:
  void Type(std::initializer_list<std::pair<uint8_t, bool>> presses) {
    for (auto [make, extended] : presses) {
      m->keyboard.Press(make, extended);
      m->keyboard.Release(make, extended);
    }
    m->AdvanceTo(m->now_ns() + 100'000'000);
  }
};

TEST_F(BiosKeyboard, FillsTheBufferWithScanAndAsciiCodes) {
  m->keyboard.Press(0x2A, false);  // left Shift held
  m->AdvanceTo(10'000'000);
  EXPECT_EQ(hw::keyboard::ShiftFlags() & hw::keyboard::kLeftShift, hw::keyboard::kLeftShift);
  Type({{0x1E, false}});  // A
  m->keyboard.Release(0x2A, false);
  m->AdvanceTo(m->now_ns() + 10'000'000);
  EXPECT_EQ(hw::keyboard::ShiftFlags() & hw::keyboard::kLeftShift, 0);
  Type({{0x1E, false}, {0x1C, false}, {0x48, true}, {0x48, false}, {0x58, false}});
  // The standard functions: F12 is dropped, grey Up reads as keypad Up.
  EXPECT_EQ(hw::keyboard::CheckKey(), 0x1E41);
  EXPECT_EQ(hw::keyboard::ReadKey(), 0x1E41);
  EXPECT_EQ(hw::keyboard::ReadKey(), 0x1E61);
  EXPECT_EQ(hw::keyboard::ReadKey(), 0x1C0D);
  EXPECT_EQ(hw::keyboard::CheckKeyEnhanced(), 0x48E0) << "the enhanced view keeps the grey key's E0h";
  EXPECT_EQ(hw::keyboard::ReadKey(), 0x4800);
  EXPECT_EQ(hw::keyboard::ReadKey(), 0x4800);
  EXPECT_FALSE(hw::keyboard::CheckKey()) << "F12 is a key only the enhanced functions know";
}

TEST_F(BiosKeyboard, HoldsFifteenKeysAndLosesTheRest) {
  for (int i = 0; i < 20; ++i) Type({{0x1E, false}});
  EXPECT_EQ(machine::bios_keyboard::BufferCount(*m), 15);
  int read = 0;
  while (hw::keyboard::CheckKey()) {
    hw::keyboard::ReadKey();
    ++read;
  }
  EXPECT_EQ(read, 15);
}

TEST_F(BiosKeyboard, KeepsLeftAndRightAltApartAndTogglesLocksOnce) {
  m->keyboard.Press(0x38, true);   // right Alt
  m->keyboard.Press(0x38, false);  // left Alt
  m->keyboard.Release(0x38, true);
  m->AdvanceTo(50'000'000);
  EXPECT_EQ(hw::keyboard::ShiftFlags() & hw::keyboard::kAlt, hw::keyboard::kAlt) << "left Alt is still down";
  m->keyboard.Release(0x38, false);
  // Caps Lock held through typematic repeats toggles once.
  m->keyboard.Press(0x3A, false);
  m->AdvanceTo(m->now_ns() + 2'000'000'000);
  m->keyboard.Release(0x3A, false);
  m->AdvanceTo(m->now_ns() + 10'000'000);
  EXPECT_EQ(hw::keyboard::ShiftFlags(), hw::keyboard::kCapsLock);
  EXPECT_EQ(hw::keyboard::ExtendedShiftFlags() >> 8, 0);
}

TEST_F(BiosKeyboard, ReadKeyIdlesUntilAKeyArrives) {
  m->scheduler.Schedule(300'000'000, "press", [this] { m->keyboard.Press(0x39, false); });
  EXPECT_EQ(hw::keyboard::ReadKey(), 0x3920);
  EXPECT_GE(m->now_ns(), 300'000'000u);
  EXPECT_LT(m->now_ns(), 300'010'000u) << "the BIOS handler's own port accesses are all the time added";
}

}  // namespace
