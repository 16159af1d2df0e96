/*
 * Changes the timer, an interrupt vector and the interrupt mask as a program would, and checks
 * that EndCheck reports each change while it lasts and drops it once undone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hardware/cpu.h"
#include "hardware/ports.h"
#include "support/support.h"

namespace {

bool Mentions(const std::vector<std::string>& lines, const std::string& what) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
}

// Never meant to run; it only supplies an address other than the power-on vector's.
void Handler() {}

TEST(EndCheck, NamesWhatTheProgramLeftChanged) {
  test::ScratchDir dir;
  auto m = test::FreshMachine(dir.path());
  // At power-on the timer runs in mode 3 with 65536: the program's own
  // restore (mode 2, 65535) is what the check wants.
  EXPECT_TRUE(Mentions(m->EndCheck(), "timer channel 0 in mode 3 with divisor 65536"));
  // 0x34 selects channel 0, low byte then high byte, mode 2; the two 0xFF bytes make 65535.
  hw::Out(0x43, 0x34);
  hw::Out(0x40, 0xFF);
  hw::Out(0x40, 0xFF);
  EXPECT_FALSE(Mentions(m->EndCheck(), "timer channel 0"));

  hw::SetVector(0x09, Handler);
  // A clear bit unmasks its line, so only bit 7 is changed and the other lines stay as they were.
  hw::Out(0x21, uint8_t(hw::In(0x21) & ~0x80));  // the card's line, 7
  auto lines = m->EndCheck();
  EXPECT_TRUE(Mentions(lines, "interrupt vector 09 (keyboard) not restored"));
  EXPECT_TRUE(Mentions(lines, "IRQ 7 (sound card) left unmasked"));
  hw::SetVector(0x09, m->power_on_vector(0x09));
  hw::Out(0x21, uint8_t(hw::In(0x21) | 0x80));
  EXPECT_FALSE(Mentions(m->EndCheck(), "IRQ"));
  EXPECT_FALSE(Mentions(m->EndCheck(), "vector"));
}

TEST(EndCheck, ACardOnALineThePcUsesUnmaskedLeavesItAsThePcHasIt) {
  for (uint8_t irq : {0, 1, 2, 4, 6}) {  // 4: the mouse's
    test::ScratchDir dir;
    machine::Options options;
    options.sb_irq = irq;
    auto m = test::FreshMachine(dir.path(), {}, options);
    EXPECT_FALSE(Mentions(m->EndCheck(), "(sound card) left unmasked")) << int(irq);
  }
}

}  // namespace
