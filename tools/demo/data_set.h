// The demo data set, made from the sources in demo/: both banks, the
// settings and score files and the saved-game slots, as the files of one
// folder. The same sources always give the same bytes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/records.h"
#include "pictures.h"

namespace demo {

// Changes the scenarios need, on top of the complete set.
struct Variant {
  int wrong_name_check = 0;             // 1..5: that VORNE.TOP entry gets a check value one too high
  std::vector<std::string> without;     // files left out ("order.-0", "slot.1", ...)
  std::map<std::string, size_t> short_files;  // files cut to that many bytes
};

// Parses a variant given by name: "standard", "wrong-namecheck", "no-order",
// "no-slots", "short-slot". Throws std::invalid_argument for any other.
Variant NamedVariant(const std::string& name);

// The names of every file the data set may hold, in the order they are made.
const std::vector<std::string>& DataSetFileNames();

// The settings the data set's VORNE.CFG holds: a Sound Blaster at 220h on
// line 7 at about 16 kHz, one video page, the arrow keys, Ctrl and Alt as
// the fire keys.
formats::SettingsRecord DemoSettings();

// The fonts of demo/fonts/ (vga8.txt, vga16.txt, fixed13.txt).
Fonts ReadFonts(const std::filesystem::path& sources);

// The pictures of the data set: the bank they are stored in ("VORNE.-0"
// or "order.-0") and the entry name (lower case, as the program names it).
struct PictureName {
  std::string bank, name;
};
const std::vector<PictureName>& PictureNames();

// The picture stored under `name`: demo/pictures/NAME.png when there is
// one (lumatix.pcx.png, advert.1.png, ...), otherwise the one drawn in
// pictures.cpp. A full-screen picture must be 320 x 200. Throws
// std::runtime_error for a bad PNG, std::invalid_argument for an unknown
// name.
Canvas SourcePicture(const std::filesystem::path& sources, const Fonts& fonts, const std::string& name);

// The files of the data set: name -> bytes. Throws std::runtime_error with
// the source's name when a source is missing or wrong.
std::map<std::string, std::vector<uint8_t>> BuildDataSet(const std::filesystem::path& sources,
                                                         const Variant& variant);

}  // namespace demo
