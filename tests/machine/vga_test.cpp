// The VGA model at port level: the DAC, the bank schemes, the start address
// latch, the input status timing, the mode sets, the grey sum, the refresh
// switch, the displayed frame and screenshots.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "hardware/cpu.h"
#include "hardware/memory.h"
#include "hardware/ports.h"
#include "hardware/video_bios.h"
#include "machine/machine.h"
#include "host/screenshot.h"
#include "machine/vga.h"
#include "machine/vga_timing.h"
#include "support/support.h"

namespace {

class VgaTest : public ::testing::Test {
 protected:
  void SetUp() override { m = test::FreshMachine(dir.path()); }
  machine::Vga& vga() { return *m->vga; }
  uint8_t* Window() { return hw::RealPointer(hw::kGraphicsSegment, 0); }
  test::ScratchDir dir;
  std::unique_ptr<machine::Machine> m;
};

TEST_F(VgaTest, DacLoadsThroughTheWriteIndexAndReadsBackThroughTheReadIndex) {
  hw::SetVideoMode(0x13);
  // Index FFh then two entries: the second wraps to entry 0. Bits 6-7 of a
  // value are dropped.
  hw::Out(0x3C8, 0xFF);
  const uint8_t values[6] = {1, 2, 3, 0x7F, 0xC5, 0x40};
  hw::OutString(0x3C9, values, 6);
  EXPECT_EQ(vga().dac()[255 * 3 + 0], 1);
  EXPECT_EQ(vga().dac()[255 * 3 + 2], 3);
  EXPECT_EQ(vga().dac()[0], 0x3F);
  EXPECT_EQ(vga().dac()[1], 0x05);
  EXPECT_EQ(vga().dac()[2], 0x00);
  EXPECT_EQ(hw::In(0x3C7) & 3, 0);  // writing

  // The read index is separate: reading 255 then 0 leaves the write index
  // where the loads left it (entry 1).
  hw::Out(0x3C7, 0xFF);
  EXPECT_EQ(hw::In(0x3C7) & 3, 3);  // reading
  uint8_t back[6];
  for (uint8_t& b : back) b = hw::In(0x3C9);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 6), (std::vector<uint8_t>{1, 2, 3, 0x3F, 0x05, 0x00}));
  hw::Out(0x3C9, 9);
  EXPECT_EQ(vga().dac()[3], 9);

  // Writing an index restarts the sequence at red.
  hw::Out(0x3C8, 10);
  hw::Out(0x3C9, 11);
  hw::Out(0x3C8, 20);
  hw::Out(0x3C9, 21);
  EXPECT_EQ(vga().dac()[30], 11);
  EXPECT_EQ(vga().dac()[60], 21);
}

TEST_F(VgaTest, AStringOutputToTheDacSeesEventsBetweenTheSameBytesAsSingleWrites) {
  // A string output costs 1 us a byte. Events due in the middle of it run
  // between the same two bytes whether the DAC takes the bytes one by one
  // or as spans, so a handler sees the same number of entries loaded, and
  // the string ends at the same time.
  hw::SetVideoMode(0x13);
  std::vector<uint8_t> values(768);
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i % 63);
  auto run = [&](bool string) {
    hw::Out(0x3C8, 0);
    for (int i = 0; i < 768; ++i) hw::Out(0x3C9, 63);  // no value of the string is 63
    hw::Out(0x3C8, 0);
    const uint64_t start = m->now_ns();
    std::vector<std::pair<uint64_t, int>> seen;
    for (uint64_t at : {0ull, 999ull, 1000ull, 1001ull, 250500ull, 767000ull, 768000ull})
      m->scheduler.Schedule(start + at, "probe", [&, start, this] {
        const auto& dac = vga().dac();
        int loaded = 0;
        while (loaded < 768 && dac[loaded] == values[loaded]) ++loaded;
        seen.emplace_back(m->now_ns() - start, loaded);
      });
    if (string) {
      hw::OutString(0x3C9, values.data(), values.size());
    } else {
      for (uint8_t v : values) hw::Out(0x3C9, v);
    }
    seen.emplace_back(m->now_ns() - start, -1);
    return seen;
  };
  auto single = run(false);
  auto string = run(true);
  EXPECT_EQ(string, single);
  EXPECT_EQ(string.back().first, 768000u);
}

TEST_F(VgaTest, AStringOutputToTheDacLoadsWhatSingleWritesLoad) {
  // The DAC takes a string as spans written straight into its table: from
  // any entry and component, past the end of the table (more than once),
  // each byte must land where a single write puts it, its bits 6-7 dropped,
  // and the next single write must go on where the string stopped.
  struct Case {
    uint8_t index;
    int component;  // red, green or blue already written
    size_t count;
  };
  const Case cases[] = {{0, 0, 768}, {0, 0, 1}, {0, 1, 2}, {0, 2, 769}, {17, 1, 300},
                        {254, 2, 7}, {255, 0, 3}, {255, 1, 1600}, {128, 0, 0}};
  std::vector<uint8_t> values(1600);
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * 37 + 5);  // bits 6-7 set in many
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " component " << c.component << " count " << c.count);
    auto load = [&](bool string) {
      hw::SetVideoMode(0x13);
      hw::Out(0x3C8, c.index);
      for (int k = 0; k < c.component; ++k) hw::Out(0x3C9, 0x2A);
      if (string) {
        hw::OutString(0x3C9, values.data(), c.count);
      } else {
        for (size_t i = 0; i < c.count; ++i) hw::Out(0x3C9, values[i]);
      }
      hw::Out(0x3C9, 0x11);  // where the next write goes
      return std::make_pair(vga().dac(), hw::In(0x3C8));
    };
    auto single = load(false);
    auto string = load(true);
    EXPECT_EQ(string.first, single.first);
    EXPECT_EQ(string.second, single.second);
  }
}

TEST_F(VgaTest, PowerOnFillsVideoMemoryWithItsPattern) {
  // Byte i of video memory powers on as A5h ^ (13i / 8): banks 1-3, and
  // the window holding bank 0 (the mode 3 set at power-on clears none of it).
  for (uint32_t i = 65536; i < machine::Vga::kVideoMemorySize; ++i)
    ASSERT_EQ(vga().VideoByte(i), uint8_t(0xA5 ^ (i * 13 >> 3))) << i;
  for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(Window()[i], uint8_t(0xA5 ^ (i * 13 >> 3))) << i;
}

TEST_F(VgaTest, BothBankSchemesSelectWhichPageTheWindowWritesTo) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    uint32_t bank;
  } cases[] = {
      {"no bank write", {}, 0},
      {"Tseng segment 1", {{0x3CD, 0x01}}, 1},
      {"Tseng segment 3", {{0x3CD, 0x03}}, 3},
      {"Tseng segment 1, then 0", {{0x3CD, 0x01}, {0x3CD, 0x00}}, 0},
      // The Trident chip inverts bit 1 of what is written.
      {"Trident 0Eh := 03h", {{0x3C4, 0x0E}, {0x3C5, 0x03}}, 1},
      {"Trident 0Eh := 02h", {{0x3C4, 0x0E}, {0x3C5, 0x02}}, 0},
      {"Trident 0Eh := 01h", {{0x3C4, 0x0E}, {0x3C5, 0x01}}, 3},
      {"another sequencer register", {{0x3C4, 0x02}, {0x3C5, 0x03}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m = test::FreshMachine(dir.path());
    hw::SetVideoMode(0x13);
    for (auto [port, value] : c.writes) hw::Out(port, value);
    Window()[100] = 0x5C;
    Window()[63999] = 0x5D;
    // Switching away stores the window; the bytes are where the bank says.
    hw::Out(0x3CD, uint8_t(c.bank == 2 ? 3 : 2));
    for (uint32_t bank = 0; bank < 4; ++bank) {
      EXPECT_EQ(vga().VideoByte(bank * 65536 + 100) == 0x5C, bank == c.bank) << bank;
      EXPECT_EQ(vga().VideoByte(bank * 65536 + 63999) == 0x5D, bank == c.bank) << bank;
    }
    // And coming back to the bank brings them into the window again.
    hw::Out(0x3CD, uint8_t(c.bank));
    EXPECT_EQ(Window()[100], 0x5C);
  }
}

TEST_F(VgaTest, StartAddressTakesEffectAtTheNextStartOfRetrace) {
  hw::SetVideoMode(0x13);
  Window()[7] = 0x10;  // page 0
  vga().PokeVideo(65536 + 7, 0x11);  // page 1
  auto shown = [&] { return machine::DisplayFrame(*m).indexes[7]; };
  m->AdvanceTo(machine::vga_timing::RetraceStartNs(2) + 100000);  // after a retrace
  hw::Out(0x3D4, 0x0C);
  hw::Out(0x3D5, 0x40);
  hw::Out(0x3D4, 0x0D);
  hw::Out(0x3D5, 0x00);
  EXPECT_EQ(vga().start_register(), 16384);
  EXPECT_EQ(vga().displayed_start(), 0);
  EXPECT_EQ(shown(), 0x10);
  m->AdvanceTo(machine::vga_timing::RetraceStartNs(3) - 1);
  EXPECT_EQ(shown(), 0x10);
  m->AdvanceTo(machine::vga_timing::RetraceStartNs(3));
  EXPECT_EQ(shown(), 0x11);
  // Back to page 0, written during the retrace itself: the latch has been
  // taken, so the change waits for the next frame's retrace.
  hw::Out(0x3D4, 0x0C);
  hw::Out(0x3D5, 0x00);
  m->AdvanceTo(machine::vga_timing::RetraceEndNs(3));
  EXPECT_EQ(shown(), 0x11);
  hw::WaitVerticalRetrace();
  EXPECT_EQ(shown(), 0x10);
}

TEST_F(VgaTest, TheDisplayGenerationMovesOnEveryChangeOfHowThePageIsShownAndOnNothingElse) {
  hw::SetVideoMode(0x13);
  m->AdvanceTo(machine::vga_timing::RetraceStartNs(2) + 100000);
  auto crtc = [](uint8_t index, uint8_t value) {
    hw::Out(0x3D4, index);
    hw::Out(0x3D5, value);
  };
  const uint8_t entry[3] = {1, 2, 3};
  struct Case {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  const Case cases[] = {
      {"a DAC byte", [] { hw::Out(0x3C9, 5); }, true},
      {"a palette load as one string", [&] { hw::OutString(0x3C9, entry, 3); }, true},
      {"the DAC mask", [] { hw::Out(0x3C6, 0x0F); }, true},
      {"the grey sum", [] { hw::SumToGrey(0, 16); }, true},
      {"refresh off", [] { hw::SetDisplayRefresh(false); }, true},
      {"refresh on", [] { hw::SetDisplayRefresh(true); }, true},
      {"the clocking register through the sequencer", [] {
         hw::Out(0x3C4, 0x01);
         hw::Out(0x3C5, 0x21);
       }, true},
      {"a mode set keeping memory", [] { hw::SetVideoMode(0x93); }, true},
      {"the DAC read back", [] {
         hw::Out(0x3C7, 4);
         (void)hw::In(0x3C9);
       }, false},
      {"the write index alone", [] { hw::Out(0x3C8, 9); }, false},
      {"a bank switch", [] { hw::Out(0x3CD, 0x11); }, false},
      {"the input status read", [] { (void)hw::In(0x3DA); }, false},
      {"a start address written, not yet latched", [&] { crtc(0x0C, 0x40); }, false},
      {"that start address latched at the next retrace", [] { hw::WaitVerticalRetrace(); }, true},
      {"the same start address written and latched again", [&] {
         crtc(0x0C, 0x40);
         hw::WaitVerticalRetrace();
       }, false},
  };
  for (const Case& c : cases) {
    uint64_t before = vga().display_generation();
    c.act();
    EXPECT_EQ(vga().display_generation() != before, c.changes) << c.what;
  }
}

TEST_F(VgaTest, RetraceBitRisesOncePerFrameForItsTwoLines) {
  using namespace machine::vga_timing;
  hw::SetVideoMode(0x13);
  // Sample 3DAh every port access over three frames: count the rises and
  // measure how long the bit stays up.
  uint64_t end = RetraceStartNs(3) + 1000;
  bool was = false;
  std::vector<uint64_t> rises, falls;
  while (m->now_ns() < end) {
    uint64_t t = m->now_ns();
    bool up = hw::In(0x3DA) & 0x08;
    if (up && !was) rises.push_back(t);
    if (!up && was) falls.push_back(t);
    was = up;
  }
  ASSERT_EQ(rises.size(), 4u);
  for (size_t i = 0; i < rises.size(); ++i) {
    EXPECT_GE(rises[i], RetraceStartNs(i));
    EXPECT_LT(rises[i], RetraceStartNs(i) + 1000);
  }
  ASSERT_GE(falls.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    uint64_t up_ns = falls[i] - rises[i];
    EXPECT_NEAR(double(up_ns), 63556.0, 1000.0);  // two lines of 31.778 us
  }
  // The frame: 14.268 ms, 70.086 Hz.
  EXPECT_NEAR(double(rises[3] - rises[2]), 14268000.0, 1000.0);
}

TEST_F(VgaTest, DisplayEnableBitIsClearOnlyInsideTheActivePicture) {
  using namespace machine::vga_timing;
  hw::SetVideoMode(0x13);
  struct Case {
    uint64_t line;
    uint64_t dot;
    bool disabled;
  } cases[] = {{0, 10, false}, {0, 650, true}, {399, 600, false}, {400, 10, true}, {448, 10, true}};
  for (const auto& c : cases) {
    uint64_t t = DotsToNs(5 * kDotsPerFrame + c.line * kDotsPerLine + c.dot) + 1;
    m->AdvanceTo(t);
    // In() reads before its bus cycle passes.
    EXPECT_EQ(bool(hw::In(0x3DA) & 1), c.disabled) << c.line << ":" << c.dot;
  }
}

TEST_F(VgaTest, ModeSetsClearTheirOwnMemoryAndReportTheirNumber) {
  // Power-on leaves video memory as arbitrary non-zero bytes.
  auto nonzero_in = [&](uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i)
      if (vga().VideoByte(i)) return true;
    return false;
  };
  auto all_zero = [&](uint32_t from, uint32_t to) { return !nonzero_in(from, to); };
  EXPECT_TRUE(nonzero_in(65536, 131072));

  hw::Out(0x3CD, 1);
  hw::Out(0x3D4, 0x0C);
  hw::Out(0x3D5, 0x40);
  hw::SetVideoMode(0x13);
  EXPECT_EQ(hw::GetVideoMode().mode, 0x13);
  EXPECT_EQ(hw::GetVideoMode().columns, 40);
  EXPECT_EQ(vga().bank(), 0);
  EXPECT_EQ(vga().start_register(), 0);
  EXPECT_TRUE(all_zero(0, 65536));          // page 0 cleared
  EXPECT_TRUE(nonzero_in(65536, 131072));   // page 1 not
  hw::SetVideoMode(0x12);
  EXPECT_EQ(hw::GetVideoMode().mode, 0x12);
  EXPECT_TRUE(all_zero(0, 153600));         // four planes of 38400 bytes
  EXPECT_TRUE(nonzero_in(153600, 262144));
  hw::SetVideoMode(0x03);
  EXPECT_EQ(hw::GetVideoMode().mode, 0x03);
  EXPECT_EQ(m->video.TextChar(0, 0), 0x20);
  EXPECT_EQ(m->video.TextAttribute(0, 0), 0x07);
}

TEST_F(VgaTest, ModeThirteenLoadsItsDefaultPalette) {
  hw::SetVideoMode(0x13);
  const auto& dac = vga().dac();
  auto colour = [&](int i) { return std::vector<uint8_t>{dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2]}; };
  EXPECT_EQ(colour(0), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(colour(1), (std::vector<uint8_t>{0, 0, 42}));
  EXPECT_EQ(colour(7), (std::vector<uint8_t>{42, 42, 42}));
  EXPECT_EQ(colour(15), (std::vector<uint8_t>{63, 63, 63}));
  EXPECT_EQ(colour(16), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(colour(31), (std::vector<uint8_t>{63, 63, 63}));
  EXPECT_EQ(colour(32), (std::vector<uint8_t>{0, 0, 63}));  // the hues start at blue
  for (int i = 248; i < 256; ++i) EXPECT_EQ(colour(i), (std::vector<uint8_t>{0, 0, 0}));
  for (uint8_t v : dac) EXPECT_LE(v, 63);
}

TEST_F(VgaTest, GreySumWeightsTheComponentsAndTouchesOnlyTheEntriesAsked) {
  hw::SetVideoMode(0x13);
  struct Case {
    uint8_t r, g, b, grey;
  } cases[] = {
      {63, 63, 63, 63}, {0, 0, 0, 0}, {63, 0, 0, 19}, {0, 63, 0, 37}, {0, 0, 63, 7}, {10, 20, 30, 18},
  };
  hw::Out(0x3C8, 0);
  for (const auto& c : cases) {
    hw::Out(0x3C9, c.r);
    hw::Out(0x3C9, c.g);
    hw::Out(0x3C9, c.b);
  }
  hw::Out(0x3C8, 255);
  hw::Out(0x3C9, 50);
  hw::Out(0x3C9, 1);
  hw::Out(0x3C9, 2);
  hw::SumToGrey(0, 255);
  for (size_t i = 0; i < std::size(cases); ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(vga().dac()[i * 3 + c], cases[i].grey) << i;
  }
  EXPECT_EQ(vga().dac()[255 * 3], 50);  // 255 registers: the last keeps its colour
  EXPECT_EQ(vga().dac()[255 * 3 + 1], 1);
}

TEST_F(VgaTest, RefreshOffShowsEntryZeroButKeepsTheTiming) {
  hw::SetVideoMode(0x13);
  for (uint32_t i = 0; i < 64000; ++i) Window()[i] = uint8_t(i | 1);
  hw::SetDisplayRefresh(false);
  auto frame = machine::DisplayFrame(*m);
  EXPECT_EQ(frame.indexes, std::vector<uint8_t>(64000, 0));
  EXPECT_TRUE(vga().sequencer(1) & 0x20);
  uint64_t before = m->now_ns();
  hw::WaitVerticalRetrace();
  EXPECT_GT(m->now_ns(), before);
  EXPECT_TRUE(hw::In(0x3DA) & 0x08);
  hw::SetDisplayRefresh(true);
  EXPECT_EQ(machine::DisplayFrame(*m).indexes[2], 3);
}

TEST_F(VgaTest, TextModeIsDisplayedAsNineDotCells) {
  hw::SetVideoMode(0x03);
  hw::SetCursor(1, 2);
  hw::Teletype(0xDB);  // a full block: every dot lit, the ninth too
  hw::Teletype('A');
  auto frame = machine::DisplayFrame(*m);
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &frame.rgb[(size_t(y) * 720 + x) * 3];
    return std::vector<uint8_t>{p[0], p[1], p[2]};
  };
  const std::vector<uint8_t> grey{170, 170, 170}, black{0, 0, 0};
  for (int dy = 0; dy < 16; ++dy)
    for (int dx = 0; dx < 9; ++dx) EXPECT_EQ(pixel(18 + dx, 16 + dy), grey) << dx << "," << dy;
  // 'A' has a lit dot somewhere in its cell, and its ninth column is blank.
  int lit = 0;
  for (int dy = 0; dy < 16; ++dy) {
    for (int dx = 0; dx < 8; ++dx) lit += pixel(27 + dx, 16 + dy) == grey;
    EXPECT_EQ(pixel(27 + 8, 16 + dy), black);
  }
  EXPECT_GT(lit, 10);
  EXPECT_EQ(pixel(0, 0), black);
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(VgaTest, ScreenshotsHoldTheShownPageAndItsColours) {
  hw::SetVideoMode(0x13);
  hw::Out(0x3C8, 5);
  const uint8_t red[3] = {63, 0, 0};
  hw::OutString(0x3C9, red, 3);
  Window()[320 * 10 + 20] = 5;
  vga().PokeVideo(65536 + 1, 5);  // on page 1, which is not shown
  std::string error;
  ASSERT_TRUE(host::WriteScreenshot(*m, dir / "shot.raw", error)) << error;
  auto raw = ReadFile(dir / "shot.raw");
  ASSERT_EQ(raw.size(), 64000u + 768u);
  EXPECT_EQ(raw[320 * 10 + 20], 5);
  EXPECT_EQ(raw[1], 0);
  EXPECT_EQ(raw[64000 + 15], 63);
  EXPECT_EQ(raw[64000 + 16], 0);

  ASSERT_TRUE(host::WriteScreenshot(*m, dir / "shot.png", error)) << error;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "shot.png").c_str()));
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  size_t at = (320 * 10 + 20) * 3;
  EXPECT_EQ(rgb[at], 255);
  EXPECT_EQ(rgb[at + 1], 0);
  EXPECT_EQ(rgb[3], 0);

  EXPECT_FALSE(host::WriteScreenshot(*m, dir / "missing" / "shot.png", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
