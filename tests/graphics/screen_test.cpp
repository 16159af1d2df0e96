// Pages, the screen set-up, palette loads, fades and grey scale.
#include <algorithm>

#include "graphics_fixture.h"
#include "hardware/cpu.h"
#include "machine/vga_timing.h"

namespace {

using gfx_test::GraphicsTest;
using gfx_test::ParseTrace;
namespace timing = machine::vga_timing;

// The port writes of a trace, as "port value" strings ("3cd 01").
std::vector<std::string> PortWrites(const std::vector<std::string>& trace) {
  // The trace's order is kept. Block writes carry the kind "outs" and are left out, so only single
  // "out" writes are compared.
  std::vector<std::string> out;
  for (const auto& line : trace) {
    auto t = ParseTrace(line);
    if (t.kind == "out") out.push_back(t.fields);
  }
  return out;
}

// Writes one window offset on both draw pages. With two pages 11h stays on page 0 and 77h lands on
// page 1; with a single page the second write replaces the first, so 77h is expected everywhere.
TEST_F(GraphicsTest, PageOperationsFollowTheVideoCard) {
  struct Case {
    uint8_t card;
    std::vector<std::string> draw_page_1;  // port writes of SelectDrawPage(1)
    // The CRTC start address goes out high byte first (register 0Ch), then low (0Dh): 40h and 00h
    // make 4000h, which in units of four bytes is 65536, where page 1 lies in video memory.
    std::vector<std::string> show_page_1;
    bool two_pages;
  } cases[] = {
      {0, {"3cd 01"}, {"3d4 0c", "3d5 40", "3d4 0d", "3d5 00"}, true},
      {1, {"3c4 0e", "3c5 03"}, {"3d4 0c", "3d5 40", "3d4 0d", "3d5 00"}, true},
      {2, {}, {}, false},
      {3, {}, {}, false},  // above 2: the single page, not unset operations
      {255, {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.card));
    StartInMode13(c.card, true);
    graphics::SelectDrawPage(0);
    Window()[5] = 0x11;
    // Marks in the trace around each call (writes of the DAC read index).
    hw::Out(0x3C7, 0x99);
    graphics::SelectDrawPage(1);
    hw::Out(0x3C7, 0x98);
    graphics::SelectShowPage(1);
    hw::Out(0x3C7, 0x97);
    Window()[5] = 0x77;
    // A new start address is taken up at the vertical retrace, so the displayed frame is read only
    // after one has passed.
    hw::WaitVerticalRetrace();
    EXPECT_EQ(Page(0, 5, 0), c.two_pages ? 0x11 : 0x77);
    EXPECT_EQ(machine::DisplayFrame(*m).indexes[5], 0x77);  // the page drawn last is the one shown
    graphics::SelectShowPage(0);
    hw::WaitVerticalRetrace();
    EXPECT_EQ(machine::DisplayFrame(*m).indexes[5], c.two_pages ? 0x11 : 0x77);

    auto writes = PortWrites(FinishTrace());
    // Gives the index of a mark among the port writes, or writes.size() when it is not there.
    auto mark = [&](const char* s) { return size_t(std::find(writes.begin(), writes.end(), s) - writes.begin()); };
    size_t before = mark("3c7 99");
    size_t middle = mark("3c7 98"), after = mark("3c7 97");
    ASSERT_LT(after, writes.size());
    // The + 1 steps over the mark itself, leaving just the writes of the one call. For the
    // single-page cards both lists must be empty.
    EXPECT_EQ(std::vector<std::string>(writes.begin() + before + 1, writes.begin() + middle), c.draw_page_1);
    EXPECT_EQ(std::vector<std::string>(writes.begin() + middle + 1, writes.begin() + after), c.show_page_1);
  }
}

TEST_F(GraphicsTest, InitScreenFromTextModeSetsTwelveThenThirteen) {
  Start(0, true);
  graphics::InitScreen();
  EXPECT_EQ(m->video.mode(), 0x13);
  EXPECT_EQ(m->vga->bank(), 0);
  EXPECT_EQ(m->vga->start_register(), 0);
  std::vector<std::string> calls;
  for (const auto& line : FinishTrace()) {
    auto t = ParseTrace(line);
    // Only INT 10h calls count. The first asks for the current mode (AH=0Fh), and the order of the
    // two mode sets after it is part of the check.
    if (t.kind == "int" && t.fields.rfind("10 ", 0) == 0) calls.push_back(t.fields);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"10 ax=0f00", "10 ax=0012", "10 ax=0013"}));
}

TEST_F(GraphicsTest, InitScreenInModeThirteenClearsThePagesWithoutAModeSet) {
  for (uint8_t card : {0, 1, 2}) {
    SCOPED_TRACE(int(card));
    Start(card, true);
    // Sets the mode directly, so InitScreen finds 13h already in place. This call also leaves the
    // one "ax=0013" line counted at the end.
    hw::SetVideoMode(0x13);
    // Leave something on both pages, and a colour in the DAC.
    for (uint32_t i = 0; i < 64000; i += 97) {
      m->vga->PokeVideo(i, 0x33);
      m->vga->PokeVideo(65536 + i, 0x44);
    }
    // Sets the red component of colour 0. A mode set would load the default palette over it, so
    // 2Ah still being there shows that none took place.
    hw::Out(0x3C8, 0);
    hw::Out(0x3C9, 0x2A);
    // Leaves page 1 selected, so that the bank check below shows InitScreen going back to bank 0
    // by itself.
    if (card != 2) graphics::SelectDrawPage(1);
    graphics::InitScreen();
    bool page0_clear = true, page1_clear = true;
    for (uint32_t i = 0; i < 64000; ++i) {
      // Once a byte is not zero the flag stays false, so one leftover anywhere on the page is
      // enough to fail.
      page0_clear &= Video(i) == 0;
      page1_clear &= Video(65536 + i) == 0;
    }
    EXPECT_TRUE(page0_clear);
    // A plain VGA has one page, cleared twice; page 1 of the memory is never
    // reached.
    EXPECT_EQ(page1_clear, card != 2);
    EXPECT_EQ(m->vga->dac()[0], 0x2A);  // the mode was not set again
    EXPECT_EQ(m->vga->bank(), 0);
    int mode_sets = 0;
    for (const auto& line : FinishTrace()) mode_sets += line.find("int 10 ax=0013") != std::string::npos;
    EXPECT_EQ(mode_sets, 1);  // the test's own
  }
}

TEST_F(GraphicsTest, SetPaletteLoadsTheDacAtTheStartOfTheNextRetrace) {
  for (uint8_t slow : {0, 1}) {
    SCOPED_TRACE(int(slow));
    // Selects how the 768 components go out: one port write each when set, a single block write
    // when clear.
    slow_palette = slow;
    StartInMode13(2, true);
    graphics::Palette palette;
    // Values stay within the DAC's six bits (0 to 60), and the period of 61 makes a load shifted
    // by a component or a colour visible. The last one is 767 % 61 = 35, written as "23".
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i % 61);
    // Called inside a retrace: the load waits for the next one.
    m->AdvanceTo(timing::RetraceStartNs(6) + 10000);
    graphics::SetPalette(palette);
    EXPECT_EQ(m->vga->dac(), palette);
    auto trace = FinishTrace();
    auto at = std::find_if(trace.begin(), trace.end(), [](auto& l) { return ParseTrace(l).fields == "3c8 00"; });
    ASSERT_NE(at, trace.end());
    EXPECT_EQ(ParseTrace(*at).ns, timing::RetraceStartNs(7));
    std::vector<std::string> data;
    // Takes every trace line after the index write, of whatever kind, so anything mixed into the
    // data would also break the comparison.
    for (auto it = at + 1; it != trace.end(); ++it) data.push_back(ParseTrace(*it).kind + " " + ParseTrace(*it).fields);
    if (slow) {
      ASSERT_EQ(data.size(), 768u);
      EXPECT_EQ(data[0], "out 3c9 00");
      EXPECT_EQ(data[767], "out 3c9 " + machine::Hex(767 % 61, 2));
    } else {
      EXPECT_EQ(data, (std::vector<std::string>{"outs 3c9 768"}));
    }
  }
}

// The DAC loads of a trace: the times of each "3c8 00" write.
std::vector<uint64_t> DacLoads(const std::vector<std::string>& trace) {
  // Each palette load starts by setting the DAC write index to 0, so the number of times is the
  // number of loads.
  std::vector<uint64_t> times;
  for (const auto& line : trace) {
    auto t = ParseTrace(line);
    if (t.kind == "out" && t.fields == "3c8 00") times.push_back(t.ns);
  }
  return times;
}

TEST_F(GraphicsTest, FadesTakeOneRetracePerStepAndRampTheVolume) {
  struct Case {
    const char* what;
    bool fade_in;
    uint8_t largest;  // the largest component of CurrentPalette
    uint8_t volume_before;
    // The volume moves by 10 a step and stays within 0 to 255. From 255 with a largest component
    // of 20 there are 21 steps, giving 255 - 210 = 45; with 63 it stops at 5, as another 10 does
    // not fit. Going up, 250 is capped at 255.
    uint8_t volume_after;
  } cases[] = {
      {"out of full colour", false, 63, 255, 5},
      {"out of a dim palette: the ramp stops short", false, 20, 255, 45},
      {"out of black: one step", false, 0, 255, 245},
      {"out at a low volume", false, 63, 8, 8},
      {"in to full colour", true, 63, 5, 255},
      {"in to black: one step", true, 0, 5, 15},
      {"in from 250", true, 63, 250, 255},
      {"in, short", true, 3, 100, 140},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartInMode13(2, true);
    // The modulus keeps every component at or below the largest, and the line after puts the
    // largest in for certain, because the number of steps depends on it.
    for (size_t i = 0; i < 768; ++i) graphics::CurrentPalette[i] = uint8_t(i * 7 % (c.largest + 1));
    graphics::CurrentPalette[300] = c.largest;
    const graphics::Palette target = graphics::CurrentPalette;
    if (!c.fade_in) graphics::SetPalette(target);
    music::MasterVolume = c.volume_before;
    // Moves the clock away from the retrace in which SetPalette loaded, so the fade's first step
    // belongs to the next one.
    m->AdvanceTo(m->now_ns() + 5000000);
    uint64_t start_ns = m->now_ns();
    c.fade_in ? graphics::FadeIn() : graphics::FadeOut();
    EXPECT_EQ(music::MasterVolume, c.volume_after);
    EXPECT_EQ(m->vga->dac(), c.fade_in ? target : graphics::Palette{});
    EXPECT_EQ(graphics::CurrentPalette, target);  // the fades never change it
    auto loads = DacLoads(FinishTrace());
    if (!c.fade_in) loads.erase(loads.begin());  // the test's own load
    // The steps run from 0 to the largest component inclusive: a largest of 3 takes four loads.
    ASSERT_EQ(loads.size(), size_t(c.largest) + 1);
    uint64_t frame = timing::NextRetraceFrame(start_ns);
    // The loads must fall on consecutive retraces, with no frame skipped and none used twice.
    for (size_t k = 0; k < loads.size(); ++k) EXPECT_EQ(loads[k], timing::RetraceStartNs(frame + k)) << k;
  }
}

TEST_F(GraphicsTest, GreyScaleReadsTheGreyBackSoFadesWorkOnIt) {
  struct Case {
    uint8_t setting;
    bool grey;
  } cases[] = {{0, false}, {1, true}, {2, false}, {255, false}};
  std::vector<uint8_t> palette8(768);
  // The multiplication wraps at 256, which spreads the components over the whole 8-bit range.
  for (size_t i = 0; i < 768; ++i) palette8[i] = uint8_t(i * 37 + 11);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.setting));
    grey_scale = c.setting;
    StartInMode13(2);
    WriteBank({{"PIC.PCX", gfx_test::PictureEntry(2, 1, {1, 2}, palette8)}});
    graphics::ShowPicture("pic.pcx");
    const auto& dac = m->vga->dac();
    for (int i = 0; i < 256; ++i) {
      uint8_t r = palette8[i * 3] >> 2, g = palette8[i * 3 + 1] >> 2, b = palette8[i * 3 + 2] >> 2;
      // The weights add up to 256 and 128 rounds to nearest. Colour 0 has 8-bit components 11, 48,
      // 85, so 2, 12, 21 in six bits: 154 + 1812 + 588 + 128 = 2682, and 2682 >> 8 is 10.
      uint8_t grey = uint8_t((77 * r + 151 * g + 28 * b + 128) >> 8);
      // Colour 255 keeps its own components even with grey scale on.
      bool expect_grey = c.grey && i < 255;
      EXPECT_EQ(dac[i * 3], expect_grey ? grey : r) << i;
      EXPECT_EQ(dac[i * 3 + 1], expect_grey ? grey : g) << i;
      EXPECT_EQ(dac[i * 3 + 2], expect_grey ? grey : b) << i;
    }
    EXPECT_EQ(graphics::PicturePalette, dac);
    EXPECT_EQ(graphics::CurrentPalette, dac);
    // A copy, because dac is a reference to the live DAC and the fades change what it shows.
    const graphics::Palette shown = dac;
    graphics::FadeOut();
    graphics::FadeIn();
    EXPECT_EQ(m->vga->dac(), shown);
  }
}

TEST_F(GraphicsTest, TheGraphicsCleanUpRepeatsTheRunGate) {
  for (bool run : {true, false}) {
    SCOPED_TRACE(run);
    m = test::FreshMachine(dir.path(), run ? std::vector<std::string>{"-run"} : std::vector<std::string>{"x"});
    frame::ResetState();
    settings::ResetState();
    graphics::ResetState();
    graphics::InitGraphics();
    // Set after InitGraphics, so a different value at the end can only come from the clean-up
    // chain: 100 stays with -run and becomes 255 without it.
    frame::ExitCode = 100;
    frame::RunCleanupChain();
    EXPECT_EQ(frame::ExitCode, run ? 100 : 255);
  }
}

}  // namespace
