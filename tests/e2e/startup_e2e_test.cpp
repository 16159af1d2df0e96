// The built program's start-up shows the menu picture with its fade-in, on
// each page method.
#include "e2e/scenario.h"
#include "graphics/graphics_fixture.h"
#include "machine/vga_timing.h"

namespace {

using gfx_test::PictureEntry;

// The menu draws its bar (columns 115..235, rows 41..144) and its blink and
// lit colours (DAC entries 112..117) as soon as it runs.
bool MenuMayChange(size_t pixel) {
  size_t x = pixel % 320, y = pixel / 320;
  return x >= 115 && x <= 235 && y >= 41 && y <= 144;
}

TEST(StartupE2e, TheMenuPictureFadesInOnEveryPageMethod) {
  // A picture of diagonal stripes in 64 colours whose largest component is
  // 63, so each fade is 64 steps.
  std::vector<uint8_t> codes, palette8(768, 0), pixels(64000);
  for (size_t i = 0; i < 64000; ++i) pixels[i] = uint8_t((i % 320 + i / 320) / 5 % 64);
  for (uint8_t p : pixels) {
    if (p >= 0xC0) codes.push_back(0xC1);
    codes.push_back(p);
  }
  for (int i = 0; i < 64; ++i) {
    palette8[i * 3] = uint8_t(i * 4);
    palette8[i * 3 + 1] = uint8_t(252 - i * 4);
    palette8[i * 3 + 2] = uint8_t(i % 2 * 128);
  }
  auto picture = PictureEntry(320, 200, codes, palette8);
  std::vector<uint8_t> font(256 * 64, 3);

  for (uint8_t card : {0, 1, 2}) {
    SCOPED_TRACE(int(card));
    test::DataSet data;
    data.SetEntry("VORNE.-0", "LUMATIX.PCX", picture);
    data.SetEntry("VORNE.-0", "FONT-D.FNT", font);
    settings::SettingsRecord config{};
    config.VideoCard = card;  // no sound device
    data.SetConfig(config);
    test::Scenario s{data};
    test::RunOptions options;
    options.max_seconds = 3;
    options.end_shot = true;
    auto r = s.Run(options);
    EXPECT_EQ(r.exit_code, 124) << r.err << r.out;

    const test::Shot shot = r.ShotNamed("end");
    ASSERT_TRUE(shot.valid());
    int wrong = 0;
    for (size_t i = 0; i < 64000; ++i) wrong += !MenuMayChange(i) && shot.pixels[i] != pixels[i];
    EXPECT_EQ(wrong, 0);
    for (size_t i = 0; i < 768; ++i) {
      if (i / 3 >= 112 && i / 3 <= 117) continue;
      EXPECT_EQ(shot.dac[i], palette8[i] >> 2) << i;
    }

    // The trace: the picture's palette load, 64 fade-out steps with the
    // display off, the display on, then 64 fade-in steps, one per retrace.
    std::vector<uint64_t> loads;
    uint64_t on_ns = 0;
    bool seen_off = false;
    for (const test::TraceLine& t : r.Trace()) {
      if (t.kind == "int" && t.fields == "10 ax=1201 bl=36") seen_off = true;
      if (seen_off && !on_ns && t.kind == "int" && t.fields == "10 ax=1200 bl=36") on_ns = t.ns;
      if (seen_off && t.kind == "out" && t.fields == "3c8 00") loads.push_back(t.ns);
    }
    ASSERT_TRUE(seen_off);
    ASSERT_GE(loads.size(), 1u + 64u + 64u);
    auto first_in = std::find_if(loads.begin(), loads.end(), [&](uint64_t t) { return t > on_ns; });
    EXPECT_EQ(first_in - loads.begin(), 65);
    ASSERT_GE(loads.end() - first_in, 64);
    uint64_t frame = machine::vga_timing::NextRetraceFrame(*first_in - 1);
    for (int k = 0; k < 64; ++k)
      EXPECT_EQ(first_in[k], machine::vga_timing::RetraceStartNs(frame + k)) << k;
    EXPECT_EQ(test::EndCheckLines(r.err), std::vector<std::string>{});
  }
}

}  // namespace
