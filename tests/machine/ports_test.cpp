// The tables the machine shares with the program, the host and the setup
// tool agree with what the machine does: the PC's device ports, which the
// card is placed by, are exactly what a machine decodes, each row answered
// by its family's device; the lines of the PC's devices carry the routines
// the BIOS and the mouse driver put there; the BIOS data area's keyboard
// buffer is where the BIOS fills it.
#include <gtest/gtest.h>

#include <map>

#include "hardware/bios_data_area.h"
#include "hardware/device_ports.h"
#include "hardware/keyboard_bios.h"
#include "hardware/memory.h"
#include "hardware/pic.h"
#include "machine/bios.h"
#include "machine/bios_keyboard.h"
#include "support/support.h"

namespace {

TEST(DevicePorts, TheListIsWhatAMachineDecodesWithTheCardBesideIt) {
  test::ScratchDir dir;
  machine::Options options;
  options.sb_port = 0x240;
  auto m = test::FreshMachine(dir.path(), {}, options);
  for (uint32_t port = 0; port <= 0xFFFF; ++port) {
    bool card = port >= 0x240 && port < 0x240u + machine::kSoundBlasterPorts;
    bool device = machine::DeviceInPorts(uint16_t(port), uint16_t(port)) != nullptr;
    ASSERT_EQ(m->port_decoded(uint16_t(port)), card || device) << std::hex << port;
    ASSERT_FALSE(card && device) << std::hex << port;
    if (card) {
      ASSERT_EQ(m->device_at(uint16_t(port)), m->sound_blaster.get()) << std::hex << port;
    }
  }
}

TEST(DevicePorts, EachRowIsAnsweredByItsFamilysDevice) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path());
  const std::map<hw::DeviceFamily, const machine::Device*> devices = {
      {hw::DeviceFamily::Dma, m->dma.get()},
      {hw::DeviceFamily::Pic, &m->pic},
      {hw::DeviceFamily::Timer, &m->pit},
      {hw::DeviceFamily::KeyboardController, &m->keyboard},
      {hw::DeviceFamily::GamePort, &m->game_port},
      {hw::DeviceFamily::Vga, m->vga.get()},
  };
  for (const auto& row : hw::kDevicePorts) {
    ASSERT_TRUE(devices.count(row.family)) << row.device;
    for (uint32_t port = row.first; port <= row.last; ++port)
      EXPECT_EQ(m->device_at(uint16_t(port)), devices.at(row.family)) << row.device << " " << std::hex << port;
  }
}

TEST(DevicePorts, ThePcsLinesCarryTheirRoutinesUnmaskedAndTheCardsKeepsItsMask) {
  struct Case {
    bool mouse;
    uint8_t sb_irq;
  };
  for (const Case c : {Case{true, 7}, Case{false, 5}}) {
    SCOPED_TRACE(c.mouse ? "mouse" : "no mouse");
    test::ScratchDir dir;
    machine::Options options;
    options.mouse = c.mouse;
    options.sb_irq = c.sb_irq;
    auto m = test::FreshMachine(dir.path(), {}, options);
    EXPECT_EQ(m->power_on_vector(hw::kTimerVector), machine::bios::TimerInterrupt);
    EXPECT_EQ(m->power_on_vector(hw::kKeyboardVector), machine::bios_keyboard::KeyboardInterrupt);
    EXPECT_EQ(m->power_on_vector(hw::kMouseVector) == machine::MouseDriver::Interrupt, c.mouse);
    EXPECT_EQ(m->power_on_vector(hw::IrqVector(c.sb_irq)), machine::bios::DummyInterrupt)
        << "the program puts its own routine on the card's line";
    const uint8_t mask = m->pic.imr();
    EXPECT_FALSE(mask & (1u << hw::kTimerIrq));
    EXPECT_FALSE(mask & (1u << hw::kKeyboardIrq));
    EXPECT_EQ(bool(mask & (1u << hw::kMouseIrq)), !c.mouse);
    EXPECT_TRUE(mask & (1u << c.sb_irq));
    EXPECT_EQ(mask | (1u << hw::kMouseIrq), hw::kPicPowerOnMask | (1u << hw::kMouseIrq));
  }
}

TEST(BiosDataArea, TheKeyboardBufferIsWhereTheBiosFillsIt) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path());
  using namespace hw::bda;
  EXPECT_EQ(hw::PeekWord(kSegment, kKeyboardBufferStartPointer), kKeyboardBuffer);
  EXPECT_EQ(hw::PeekWord(kSegment, kKeyboardBufferEndPointer), kKeyboardBufferEnd);
  EXPECT_EQ((kKeyboardBufferEnd - kKeyboardBuffer) / 2, machine::bios_keyboard::kBufferWords);
  // A key ('a') goes into the first word, and the tail moves one word on.
  m->keyboard.Press(0x1E, false);
  m->keyboard.Release(0x1E, false);
  m->AdvanceTo(m->now_ns() + 10'000'000);
  EXPECT_EQ(hw::PeekWord(kSegment, kKeyboardHead), kKeyboardBuffer);
  EXPECT_EQ(hw::PeekWord(kSegment, kKeyboardTail), kKeyboardBuffer + 2);
  EXPECT_EQ(hw::PeekWord(kSegment, kKeyboardBuffer), 0x1E61);
  EXPECT_EQ(hw::keyboard::CheckKey(), 0x1E61);
  // The shift flags the services read are the data area's.
  hw::PokeByte(kSegment, kShiftFlags, hw::keyboard::kCapsLock);
  EXPECT_EQ(hw::keyboard::ShiftFlags(), hw::keyboard::kCapsLock);
}

}  // namespace
