#include "settings/settings.h"

#include <array>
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

// Whether the file holds exactly the record already: then it is left as it
// is (its links, owner and mode, and no moment of rewriting at all), which
// is the common case for VORNE.TOP, rewritten at every choice of a slot.
bool Unchanged(std::string_view name, const void* record, uint16_t size) {
  auto handle = hw::dos::Open(name, hw::dos::Access::Read);
  if (!handle) return false;
  std::array<uint8_t, 256> held{};
  const uint16_t n = hw::dos::Read(*handle, held.data(), uint16_t(size + 1));
  hw::dos::Close(*handle);
  return n == size && std::memcmp(held.data(), record, size) == 0;
}

// Where no side file can be made: the record is written over the file's
// start and only then is the file cut to the record's length, so at every
// moment the file's first bytes are the old record's or the new one's, never
// an empty file. A file there is none of (or a link of its name, which is
// never written through) is created.
void WriteInPlace(std::string_view name, const void* record, uint16_t size) {
  auto handle = hw::dos::Open(name, hw::dos::Access::Write);
  if (!handle) {
    hw::dos::TakeError();
    handle = hw::dos::Create(name);
  }
  if (!handle) return;
  // A write of no bytes cuts the file at the pointer: what stood past the
  // record goes, as it did when the DOS program created the file over.
  if (hw::dos::Write(*handle, record, size) == size) hw::dos::Write(*handle, record, 0);
  hw::dos::Commit(*handle);
  hw::dos::Close(*handle);
}

// Writes the file whole or not at all: the record goes to a new file beside
// the old one, is flushed, and then replaces the old one in one rename,
// taking its permission bits. Any failure leaves the old file as it was and
// removes the new one. A write-protected file is never replaced (error 5, as
// DOS refuses to create over a read-only file). Where the side file cannot
// be created at all (a directory without write permission, a stale
// read-only side file or a directory of that name), the file itself is
// written over, as the DOS program wrote it: that works whenever the file is
// writable, and the player's choice is not lost.
void WriteRecord(std::string_view name, std::string_view temporary, const void* record, uint16_t size) {
  static_assert(sizeof(SettingsRecord) < 256 && sizeof(ScoreRecord) < 256);
  if (Unchanged(name, record, size)) {
    hw::dos::TakeError();
    return;
  }
  hw::dos::TakeError();
  auto handle = hw::dos::Create(temporary);
  if (!handle) {
    hw::dos::TakeError();
    WriteInPlace(name, record, size);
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
