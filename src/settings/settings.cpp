#include "settings/settings.h"

#include <cstring>
#include <string_view>

#include "hardware/dos.h"

namespace settings {

SettingsRecord ConfigRecord{};
ScoreRecord ScoreTable{};

void ResetState() {
  std::memset(&ConfigRecord, 0, sizeof ConfigRecord);
  std::memset(&ScoreTable, 0, sizeof ScoreTable);
}

namespace {

// Reads up to `size` bytes of the file into `record`. The files are only
// read here, so they are opened for reading only: a read-only install works.
void ReadRecord(std::string_view name, void* record, uint16_t size) {
  if (auto handle = hw::dos::Open(name, hw::dos::Access::Read)) {
    hw::dos::Read(*handle, record, size);
    hw::dos::Close(*handle);
  }
  hw::dos::TakeError();
}

// Writes the file whole or not at all: the record goes to a new file beside
// the old one, is flushed, and then replaces the old one in one rename. Any
// failure leaves the old file as it was and removes the new one. A
// write-protected file is never replaced (error 5, as DOS refuses to create
// over a read-only file). Where the side file cannot be created at all (a
// directory without write permission, a stale read-only side file or a
// directory of that name), the file itself is created over, written and
// closed, as the DOS program did: that works whenever the file is writable,
// and the player's choice is not lost.
void WriteRecord(std::string_view name, std::string_view temporary, const void* record, uint16_t size) {
  auto handle = hw::dos::Create(temporary);
  if (!handle) {
    hw::dos::TakeError();
    if (auto direct = hw::dos::Create(name)) {
      hw::dos::Write(*direct, record, size);
      hw::dos::Close(*direct);
    }
    hw::dos::TakeError();
    return;
  }
  bool whole = hw::dos::Write(*handle, record, size) == size;
  whole = hw::dos::Commit(*handle) && whole;
  whole = hw::dos::Close(*handle) && whole;
  if (!whole || !hw::dos::Rename(temporary, name)) hw::dos::Delete(temporary);
  hw::dos::TakeError();
}

}  // namespace

void ReadSettingsFiles() {
  ReadRecord("VORNE.CFG", &ConfigRecord, sizeof ConfigRecord);
  ReadRecord("VORNE.TOP", &ScoreTable, sizeof ScoreTable);
}

void WriteSettingsFiles() {
  WriteRecord("VORNE.CFG", "VORNE.CF$", &ConfigRecord, sizeof ConfigRecord);
  WriteRecord("VORNE.TOP", "VORNE.TO$", &ScoreTable, sizeof ScoreTable);
}

}  // namespace settings
