// Writes the data set the browser build packs into its page when no demo data
// set is at hand: the tests' minimal data set, plus two saved games (slots 2
// and 4) so that the saved-games screen has something to choose.
//
//   write_web_data DIR     (DIR is created if missing; files in it are replaced)
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>

#include "formats/records.h"
#include "support/dataset.h"

namespace {

std::vector<uint8_t> SlotBytes(const std::string& name, uint8_t major, uint8_t minor) {
  formats::SlotRecord slot;
  std::memset(&slot, 0, sizeof slot);
  slot.NameLength = uint8_t(name.size());
  std::memcpy(slot.Name, name.data(), name.size());
  settings::SettingsRecord config = test::MinimalConfig();
  std::memcpy(&slot.Settings, &config, sizeof config);
  slot.Settings.ProgressMajor = major;
  slot.Settings.ProgressMinor = minor;
  std::vector<uint8_t> bytes(sizeof slot);
  std::memcpy(bytes.data(), &slot, sizeof slot);
  formats::ScrambleSlot(bytes);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_web_data DIR\n";
    return 2;
  }
  try {
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    test::DataSet set = test::MinimalDataSet();
    set.SetFile("SLOT.2", SlotBytes("CAVES", 3, 12));
    set.SetFile("SLOT.4", SlotBytes("TOWER", 5, 1));
    set.Install(dir);
  } catch (const std::exception& e) {
    std::cerr << "write_web_data: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
