// The entry reader: finds a named entry in CurrentBank, unpacks it whole
// into "VORNE.$$$" and serves its bytes from there.
#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>

#include "bank/bank.h"
#include "bank/fatal.h"
#include "dcl/explode.h"
#include "formats/bank.h"
#include "formats/entry.h"
#include "formats/printable.h"
#include "frame/frame.h"
#include "hardware/dos.h"
#include "hardware/memory.h"

namespace bank {

namespace dos = hw::dos;

namespace {

constexpr const char* kTemporaryFile = "VORNE.$$$";
// DOS's "insufficient disk space", for a write that the disk cut short.
constexpr uint16_t kDiskFull = 39;

struct ReaderState {
  std::optional<dos::Handle> handle;  // the bank while scanning, then the temporary file
  bool entry_opened = false;          // an entry was opened at least once
  int32_t position = 0;               // read position in the unpacked entry
  int32_t length = 0;                 // bytes the temporary file holds
  std::set<std::string> damage_noted; // "BANK/NAME", upper-cased, of each damaged entry named
};

ReaderState g_reader;

void CloseHandle() {
  if (g_reader.handle) dos::Close(*g_reader.handle);
  g_reader.handle.reset();
}

// A name out of a bank goes to the terminal escaped (formats::Printable),
// so that a stored name cannot send terminal controls.
using formats::Printable;

[[noreturn]] void Stop(const std::string& message) {
  CloseHandle();
  Abort(frame::kExitFatal, message);
}

// Scans the bank from offset 0 for the first entry stored under `name`.
// Each header is compared first and only then stepped over, as the DOS scan
// does: a header whose name length is over 12 never matches, and its
// unpacked size plays no part in the step, so later entries stay reachable.
// The scan ends where the step itself would go wrong: fewer than 26 bytes
// left for a header, or a packed size that is negative (a step backwards,
// possibly for ever) or runs past the end of the file.
std::optional<formats::EntryHeader> FindEntryHeader(dos::Handle bank_file, const std::string& name) {
  auto end = dos::Seek(bank_file, 0, dos::SeekFrom::End);
  if (!end) return std::nullopt;
  const uint64_t size = *end;
  uint64_t at = 0;
  while (at < size) {
    if (size - at < formats::kEntryHeaderSize) return std::nullopt;
    std::array<uint8_t, formats::kEntryHeaderSize> bytes{};
    if (!dos::Seek(bank_file, int32_t(at), dos::SeekFrom::Start) ||
        dos::Read(bank_file, bytes.data(), uint16_t(bytes.size())) != bytes.size())
      return std::nullopt;
    // Decoded without ParseEntryHeader's checks: the header is compared first.
    formats::EntryHeader header = formats::DecodeEntryHeader(bytes);
    if (header.name_length <= formats::kMaxEntryNameLength && formats::NameMatches(header, name)) return header;
    const auto next = formats::NextEntryOffset(header, at, size);
    if (!next) return std::nullopt;
    at = *next;
  }
  return std::nullopt;
}

}  // namespace

void OpenBankEntry(std::string_view requested) {
  const std::string name = formats::UpperCaseName(requested);
  CloseHandle();
  dos::TakeError();

  // Nothing writes a bank, so it is opened for reading only: a write-protected
  // or read-only installed bank works.
  auto bank_file = dos::Open(CurrentBank, dos::Access::Read);
  if (!bank_file) {
    uint16_t error = dos::TakeError();
    Abort(frame::kExitFatal, CurrentBank + " bank does not exist. (" + frame::IntToText(error) + ")");
  }
  g_reader.handle = bank_file;
  auto header = FindEntryHeader(*bank_file, name);
  if (!header) Stop("File not found in bank: " + name);
  dos::TakeError();

  // The decompressor's work area lives on the heap for this one unpacking.
  hw::FarPointer work = frame::GetMem(dcl::kWorkAreaSize);
  auto temporary = dos::Create(kTemporaryFile);
  if (!temporary) {
    uint16_t error = dos::TakeError();
    frame::FreeMem(work, dcl::kWorkAreaSize);
    Stop(std::string(kTemporaryFile) + " cannot be created. (" + frame::IntToText(error) + ")");
  }
  g_reader.entry_opened = true;

  int32_t packed_read = 0;
  uint16_t write_error = 0;
  auto read_packed = [&](uint8_t* buffer, size_t requested_bytes) -> size_t {
    // The test comes before the read, so the last piece may run on into the
    // next entry; the stream's end code stops the decoder before those bytes.
    if (packed_read >= header->packed_size) return 0;
    uint16_t n = dos::Read(*bank_file, buffer, uint16_t(requested_bytes));
    packed_read += n;
    return n;
  };
  auto write_unpacked = [&](const uint8_t* buffer, size_t count) -> size_t {
    uint16_t n = dos::Write(*temporary, buffer, uint16_t(count));
    if (n != count) {
      uint16_t error = dos::TakeError();
      write_error = error ? error : kDiskFull;
    }
    return n;
  };
  // The decoder stops at the header's unpacked size (formats/entry.h).
  formats::EntryOutput output(header->unpacked_size);
  const dcl::ExplodeResult result = dcl::ExplodeStream(
      read_packed, [&](const uint8_t* buffer, size_t count) { return output.Pass(buffer, count, write_unpacked); },
      std::span<uint8_t>(hw::RealPointer(work.segment, work.offset), dcl::kWorkAreaSize));
  const int64_t unpacked = output.unpacked();
  bool closed = dos::Close(*temporary);
  if (!closed && !write_error) write_error = dos::TakeError();
  frame::FreeMem(work, dcl::kWorkAreaSize);

  if (write_error) {
    dos::Delete(kTemporaryFile);
    Stop(std::string(kTemporaryFile) + " cannot be written. (" + frame::IntToText(write_error) + ")");
  }
  if (!output.Exact()) {
    // A damaged stream is served as far as it was decoded, up to the
    // header's size, as the DOS reader served it: every loader copes with
    // an entry shorter than its header. One that gives exactly the stated
    // bytes is not damaged, whatever the decoder says of its end (an end
    // code cut off, an entry stored with no data at all). Standard error
    // names a damaged entry once a run; the program does not see it.
    std::string why = output.overran()                  ? "longer than its header says"
                      : result != dcl::ExplodeResult::Ok ? std::string(dcl::Describe(result))
                                                         : std::string("shorter than its header says");
    // Bank names are matched without regard to case: "VORNE.-0" and
    // "vorne.-0" are one bank.
    if (g_reader.damage_noted.insert(formats::UpperCaseName(CurrentBank) + "/" + name).second)
      dos::WriteStandardError("Entry " + Printable(name) + " in bank " + Printable(CurrentBank) + " is damaged (" +
                              why + "); " +
                              frame::IntToText(int32_t(unpacked)) + " of " + frame::IntToText(header->unpacked_size) +
                              " bytes served.\n");
  }

  BankEnd = false;
  EntrySize = header->unpacked_size;
  CloseHandle();
  g_reader.handle = dos::Open(kTemporaryFile, dos::Access::Read);
  g_reader.position = 0;
  g_reader.length = int32_t(unpacked);
  if (!g_reader.handle) {
    uint16_t error = dos::TakeError();
    Stop(std::string(kTemporaryFile) + " cannot be read. (" + frame::IntToText(error) + ")");
  }
}

uint16_t ReadBank(void* buffer, uint16_t count) {
  BankEnd = false;
  if (!g_reader.handle) {
    // Nothing is open: report the end, so that no read loop can go on.
    BankEnd = true;
    return 0;
  }
  uint16_t n = dos::Read(*g_reader.handle, buffer, count);
  g_reader.position += n;
  if (g_reader.position >= g_reader.length) BankEnd = true;
  return n;
}

void SeekBank(int32_t position) {
  if (!g_reader.handle) return;
  if (auto at = dos::Seek(*g_reader.handle, position, dos::SeekFrom::Start)) g_reader.position = int32_t(*at);
}

void SkipBank(int16_t distance) {
  if (!g_reader.handle) return;
  if (auto at = dos::Seek(*g_reader.handle, distance, dos::SeekFrom::Current)) g_reader.position = int32_t(*at);
}

void ReadBankLine(std::string& line) {
  line.clear();
  uint8_t ch = 0;
  while (!BankEnd && ch != 0x0A) {
    ReadBank(&ch, 1);
    if (ch == 0x0D) {
      ReadBank(&ch, 1);  // the byte after a CR is dropped, whatever it is
    } else if (line.size() < 255) {
      line.push_back(char(ch));
    }
  }
}

void CloseBankEntry() {
  if (!g_reader.entry_opened) return;
  dos::Delete(kTemporaryFile);
  dos::TakeError();
}

void ResetReader() { g_reader = ReaderState{}; }

}  // namespace bank
