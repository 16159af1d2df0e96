// The data an end-to-end run needs, made by the tests themselves: banks
// packed with our own implode, placeholder pictures, fonts and frames, and
// valid settings and score files. Each run installs a copy into its own
// fresh directory, so a test may change or remove any piece first.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dcl/format.h"
#include "settings/settings.h"

namespace test {

// One entry to pack: its name exactly as stored, its unpacked bytes and how
// to pack them.
struct BankFile {
  std::string name;
  std::vector<uint8_t> data;
  dcl::LiteralMode mode = dcl::LiteralMode::Binary;
  unsigned dictionary_size = 4096;
};

// A whole bank of `entries` in order, each packed with our implode.
std::vector<uint8_t> MakeBank(const std::vector<BankFile>& entries);

// An 8-bit, single-plane PCX picture: width and height at offsets 12/14 and
// Xmax/Ymax at 8/10, Xmin = Ymin = 0, rows of exactly `width` bytes run-length
// coded without runs crossing a row, and the 256-colour palette after a 0Ch
// marker as 8-bit values (6-bit DAC value x 4).
struct Picture {
  uint16_t width = 320;
  uint16_t height = 200;
  std::vector<uint8_t> pixels;   // width x height palette indexes
  std::vector<uint8_t> palette;  // 768 DAC values 0..63, red, green, blue
};
std::vector<uint8_t> EncodePcx(const Picture& picture);

// A 320 x 200 placeholder: `background` everywhere except a band of colours
// 0..255 along the bottom 8 rows, and a palette in which colour i is
// (i / 4, i % 64, 63 - i / 4) except colours 96..111, a 16-step grey ramp.
Picture PlaceholderPicture(uint8_t background);

// 256 glyphs of 8 x 8 (16384 bytes): glyph g has pixel (0, 0) = g, a border
// in colour 15 (none for glyph 0, the space) and colour 0 inside.
std::vector<uint8_t> PlaceholderFont();

// Frames back to back (u16 width, u16 height, pixels): `count` frames of
// width x height, frame i filled with colour i except for a transparent
// right column.
std::vector<uint8_t> PlaceholderFrames(unsigned count, uint16_t width, uint16_t height);

// The control keys every data set and input test uses: the arrow keys for
// the directions, Ctrl for the first fire key and Alt for the second.
// MinimalConfig: a Sound Blaster (SoundDevice 2) at 220h, IRQ 7, page
// method 0 (VideoCard 0) and those keys; every other field 0.
void SetControlKeys(settings::SettingsRecord& record);
settings::SettingsRecord MinimalConfig();
std::vector<uint8_t> ConfigBytes(const settings::SettingsRecord& record);

// Three named score entries with valid checks, then two all-zero entries.
settings::ScoreRecord MinimalScores();
std::vector<uint8_t> ScoreBytes(const settings::ScoreRecord& record);

class DataSet {
 public:
  // Replaces the first entry of that name (stored as given) in place, or
  // appends one; creates the bank when it does not exist.
  void SetEntry(const std::string& bank, const std::string& name, std::vector<uint8_t> data,
                dcl::LiteralMode mode = dcl::LiteralMode::Binary, unsigned dictionary_size = 4096);
  // Removes every entry of that name; the bank stays, possibly empty.
  void RemoveEntry(const std::string& bank, const std::string& name);
  bool HasEntry(const std::string& bank, const std::string& name) const;
  // The unpacked bytes of an entry; throws std::out_of_range when missing.
  const std::vector<uint8_t>& Entry(const std::string& bank, const std::string& name) const;

  // A plain file. Setting one with a bank's name replaces the bank by these
  // raw bytes (a damaged bank, say).
  void SetFile(const std::string& name, std::vector<uint8_t> bytes);
  // Removes the file or the bank of that name.
  void RemoveFile(const std::string& name);
  bool HasFile(const std::string& name) const;

  void SetConfig(const settings::SettingsRecord& record) { SetFile("VORNE.CFG", ConfigBytes(record)); }

  // Writes every bank and file into `dir`, which must exist; other files
  // there are left alone. Throws std::runtime_error when a write fails.
  void Install(const std::filesystem::path& dir) const;

 private:
  std::map<std::string, std::vector<BankFile>> banks_;
  std::map<std::string, std::vector<uint8_t>> files_;
};

// Bank "VORNE.-0": LUMATIX.PCX, FONT-D.FNT, GOVER.PCX, TERMINAL.PCX,
// RESUME1.PCX, ADVERT.1..ADVERT.5, TOP5.BBK and INS.4MD (TinyModuleEntry).
// Bank "ORDER.-0": HELP.PCX, CHAR12.JFT, CHAR8.JFT, BADGE.PCX,
// HELP1.INS..HELP13.INS; each page shows "PAGE n" on its first text line,
// page 2 places BADGE.PCX at (160, 80) and page 7 ends by switching to
// CHAR8.JFT. Files VORNE.CFG (MinimalConfig) and VORNE.TOP (MinimalScores).
DataSet MinimalDataSet();

// The data set of a folder (the demo data set's, say: DemoDataSet() of
// support/demo_data.h), to change before installing it: every entry of the
// banks VORNE.-0 and order.-0 unpacked (packed again on Install, binary
// with a 4096-byte dictionary), every other regular file as it is. Throws
// std::runtime_error when a bank there is damaged.
DataSet LoadDataSet(const std::filesystem::path& dir);

}  // namespace test
