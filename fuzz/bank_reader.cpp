// The entry reader over a whole bank: every entry the bank's scan finds, and
// one name it does not hold, is opened, read to its end line by line and
// then byte by byte. A damaged bank may end the program; it may never crash,
// hang or read outside its bytes.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "bank/bank.h"
#include "formats/bank.h"
#include "frame/frame.h"
#include "machine_target.h"
#include "scratch_directory.h"

namespace {

const std::filesystem::path& Directory() {
  static const fuzz::ScratchDirectory dir("reader");
  return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = Directory();
  {
    std::ofstream out(dir / "VORNE.-0", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  static const machine::Options options = [&] {
    machine::Options o;
    o.dir = dir;
    o.time_limit_ns = 60'000'000'000ull;
    return o;
  }();
  fuzz::MachineFor(options);
  frame::ResetState();
  bank::ResetState();
  bank::CurrentBank = "vorne.-0";

  std::vector<std::string> names;
  formats::ScanBank(std::span<const uint8_t>(data, size), [&](const formats::BankEntry& e) {
    if (names.size() < 8) names.push_back(e.header.Name());
  });
  names.push_back("NOT.HERE");
  for (const auto& name : names) {
    try {
      bank::OpenBankEntry(name);
      std::string line;
      for (int i = 0; i < 100000 && !bank::BankEnd; ++i) bank::ReadBankLine(line);
      bank::SeekBank(0);
      uint8_t buffer[512];
      for (int i = 0; i < 100000; ++i) {
        bank::ReadBank(buffer, sizeof buffer);
        if (bank::BankEnd) break;
      }
      bank::CloseBankEntry();
    } catch (const frame::ProgramEnd&) {
    }
  }
  return 0;
}
