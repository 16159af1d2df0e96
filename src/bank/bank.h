// Bank files and the entry reader.
//
// A bank is a plain sequence of entries: a 26-byte header (bytes 0-4 unused,
// byte 5 the name's length, 6-17 the name, 18-21 the packed size, 22-25 the
// unpacked size, little-endian) followed by one implode stream. The reader
// opens one named entry at a time, unpacks it whole into the temporary file
// "VORNE.$$$" and serves its bytes from there.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace bank {

// The bank file entries are read from, a plain name in the current
// directory matched without regard to case.
extern std::string CurrentBank;
// Set by a read that leaves the position at the end of the entry; cleared at
// the start of every read and by OpenBankEntry.
extern bool BankEnd;
// The open entry's unpacked size as its header gives it.
extern int32_t EntrySize;

// Finds the entry (name upper-cased) in CurrentBank and unpacks it, at most
// its header's unpacked size; ends the program through Abort when the bank or
// the entry is missing or the temporary file cannot be written. A damaged
// entry is served as far as it was decoded (reads end there, EntrySize still
// gives the header's size), and standard error names it once a run.
void OpenBankEntry(std::string_view name);
// Up to `count` bytes from the read position; fewer at the entry's end.
uint16_t ReadBank(void* buffer, uint16_t count);
// Sets the read position (from the start of the entry); BankEnd is kept.
void SeekBank(int32_t position);
// Moves the read position by a signed distance; BankEnd is kept.
void SkipBank(int16_t distance);
// One text line of at most 255 characters: CR LF ends it (neither stored), a
// lone LF ends it and is stored, a CR drops the byte after it.
void ReadBankLine(std::string& line);
// Deletes the temporary file.
void CloseBankEntry();

void ResetState();

}  // namespace bank
