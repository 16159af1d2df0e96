// Where the host puts the virtual sound card before the machine starts: at
// VORNE.CFG's SbPort and SbIrq as the program will read them, where those
// are a place for a card, the command line overriding.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "formats/records.h"
#include "host/host.h"
#include "support/support.h"

namespace {

// Settings files are built here byte by byte and written to scratch directories, and the host's
// choice of port and interrupt line is then read back from its options. Place keeps the order the
// host needs: the arguments are parsed first, then the directories are set, and only then is the
// card placed from both. The tests vary the file's contents and length, the command line, which
// directory holds the file, and whether there is a card at all.
std::vector<uint8_t> Settings(uint16_t port, uint8_t irq, size_t size = sizeof(formats::SettingsRecord)) {
  formats::SettingsRecord record{};
  record.SoundDevice = 2;
  record.SbPort = port;
  record.SbIrq = irq;
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  // Cutting the image short imitates a truncated file. The expected results put the port in bytes
  // 6 and 7 and the line in byte 8, so 7 bytes lose both, 8 keep the port alone and 9 keep both.
  bytes.resize(size);
  return bytes;
}

struct Placed {
  uint16_t port;
  uint8_t irq;
};

Placed Place(const std::filesystem::path& dir, std::vector<std::string> args = {},
             const std::filesystem::path& data_dir = {}) {
  host::HostOptions options;
  EXPECT_FALSE(host::ParseOptions(args, options));
  options.machine.dir = dir;
  options.machine.data_dir = data_dir;
  host::PlaceSoundCard(options);
  return {options.machine.sb_port, options.machine.sb_irq};
}

// Port and line are judged separately: a value that can't be used falls back to its own default,
// 220h or 7, and leaves the other as the file has it.
TEST(SoundCardPlace, TheSettingsPlaceTheCardWhereTheyAreAPlaceForOne) {
  struct Case {
    const char* what;
    std::optional<std::vector<uint8_t>> file;  // VORNE.CFG, none when empty
    std::vector<std::string> args;
    // The card's whole range counts, not just its base: 3Ah + 6 = 40h hits the timer and 14h + Ch
    // = 20h the interrupt controller. FFF0h + Fh = FFFFh still fits, while FFF1h + Fh runs past
    // the end.
    uint16_t port;
    uint8_t irq;
  } cases[] = {
      {"no VORNE.CFG: the default", std::nullopt, {}, 0x220, 7},
      {"the settings' port and line", Settings(0x330, 5), {}, 0x330, 5},
      {"the highest base", Settings(0xFFF0, 2), {}, 0xFFF0, 2},
      {"reset port on the timer: the default port", Settings(0x3A, 5), {}, 0x220, 5},
      {"write port on the interrupt controller", Settings(0x14, 3), {}, 0x220, 3},
      {"ports over the VGA", Settings(0x3C0, 7), {}, 0x220, 7},
      {"ports past FFFFh", Settings(0xFFF1, 7), {}, 0x220, 7},
      {"line 0, the timer's: the default line", Settings(0x240, 0), {}, 0x240, 7},
      {"line 1", Settings(0x240, 1), {}, 0x240, 7},
      {"line 9, of the second controller", Settings(0x240, 9), {}, 0x240, 7},
      {"a file ending before the port", Settings(0x330, 5, 7), {}, 0x220, 7},
      {"a file ending after the port", Settings(0x330, 5, 8), {}, 0x330, 7},
      {"a file ending after the line", Settings(0x330, 5, 9), {}, 0x330, 5},
      {"an empty file", Settings(0x330, 5, 0), {}, 0x220, 7},
      {"--sb-port wins", Settings(0x330, 5), {"--sb-port", "240"}, 0x240, 5},
      {"--sb-irq wins", Settings(0x330, 5), {"--sb-irq", "10"}, 0x330, 10},
      {"both win", Settings(0x330, 5), {"--sb-port", "280", "--sb-irq", "3"}, 0x280, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    // No file and an empty file are separate cases: nullopt writes nothing, while an empty vector
    // is still written.
    if (c.file) dir.Write("VORNE.CFG", *c.file);
    const Placed placed = Place(dir.path(), c.args);
    EXPECT_EQ(placed.port, c.port);
    EXPECT_EQ(placed.irq, c.irq);
  }
}

TEST(SoundCardPlace, TheFileIsTheOneTheProgramReads) {
  // Any case of the name, as DOS matches it.
  {
    test::ScratchDir dir;
    dir.Write("vorne.cfg", Settings(0x330, 5));
    const Placed placed = Place(dir.path());
    EXPECT_EQ(placed.port, 0x330);
    EXPECT_EQ(placed.irq, 5);
  }
  // Installed: the player's copy over the installed one, the installed one
  // where the player has none.
  test::ScratchDir data, player;
  // The player's directory is still empty at this point, so the values have to come from the data
  // directory.
  data.Write("VORNE.CFG", Settings(0x330, 5));
  Placed placed = Place(player.path(), {}, data.path());
  EXPECT_EQ(placed.port, 0x330);
  EXPECT_EQ(placed.irq, 5);
  player.Write("VORNE.CFG", Settings(0x240, 3));
  placed = Place(player.path(), {}, data.path());
  EXPECT_EQ(placed.port, 0x240);
  EXPECT_EQ(placed.irq, 3);
  // A directory of the name is no settings file.
  test::ScratchDir odd;
  std::filesystem::create_directory(odd / "VORNE.CFG");
  placed = Place(odd.path());
  EXPECT_EQ(placed.port, 0x220);
}

TEST(SoundCardPlace, NoCardStaysNoCard) {
  test::ScratchDir dir;
  dir.Write("VORNE.CFG", Settings(0x330, 5));
  host::HostOptions options;
  ASSERT_FALSE(host::ParseOptions({"--no-sb"}, options));
  options.machine.dir = dir.path();
  host::PlaceSoundCard(options);
  EXPECT_FALSE(options.machine.sound_blaster);
  EXPECT_EQ(host::SoundCardText(options.machine), "none");
  // Turning the card back on in the same options shows that the settings were usable all along and
  // that only --no-sb kept the card out.
  options.machine.sound_blaster = true;
  host::PlaceSoundCard(options);
  EXPECT_EQ(host::SoundCardText(options.machine), "330h, IRQ 5, DMA 1");
}

}  // namespace
