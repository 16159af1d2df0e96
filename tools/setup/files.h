// Where vorne-setup finds the program's files, and how it writes VORNE.CFG.
//
// A place is the program's DOS current directory: one directory (--dir), or
// an install's user directory over its data directory, where a file in the
// user directory hides the data directory's and every write goes to the
// user directory. Names are DOS names, found in any letter case, as the
// program finds them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/records.h"

namespace setup {

struct Place {
  std::filesystem::path user;                 // read first, written
  std::optional<std::filesystem::path> data;  // read where `user` lacks a file
};

// The place used without --dir, the menu's own: run from an install, the
// player's directory (made and seeded as the menu makes it) over the
// installed data; otherwise the working directory. Empty, with `error`
// set, when the player's directory cannot be made.
std::optional<Place> DefaultPlace(std::string& error);

// The file of DOS name `name` in `dir` (any letter case), if there is one.
std::optional<std::filesystem::path> FindFile(const std::filesystem::path& dir, std::string_view name);

// A record file as the program reads it: up to `size` bytes from its start,
// the rest zero.
struct RecordFile {
  std::vector<uint8_t> bytes;                 // always `size` bytes
  std::optional<std::filesystem::path> path;  // nullopt: no such file
  size_t read = 0;                            // bytes the file gave
  std::string error;                          // a file there that cannot be read
};
RecordFile ReadRecordFile(const Place& place, std::string_view name, size_t size);

// Writes VORNE.CFG into the place's user directory by the program's rules:
// whole or not at all (a new file beside it, renamed over it; where that
// file cannot be made, the file itself written over); never through a
// symbolic or hard link; a read-only VORNE.CFG is refused. False with the
// reason; the file is then as it was.
bool WriteSettings(const Place& place, const formats::SettingsRecord& record, std::string& error);

// Why WriteSettings would refuse the VORNE.CFG the place has now (read-only,
// a symbolic link, other hard links), or nullopt; asked before the keys are
// pressed, so a player does not press six keys for nothing.
std::optional<std::string> SettingsRefusal(const Place& place);

}  // namespace setup
