// Where the program's files live.
//
// Run from an install (the program in PREFIX/bin beside PREFIX/share/vorne-menu
// holding the data set), the DOS current directory is an overlay: the
// player's own directory, $XDG_DATA_HOME/vorne-menu (~/.local/share/vorne-menu
// by default), over the installed data, which is never written. The player's
// directory is made on the first run and given copies of the installed
// settings, scores and saved games, the files that are the player's to
// change. --dir DIR, or a program not run from an install, uses one directory.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "host/host.h"

namespace host {

// The installed data directory beside this executable, if there is one.
std::optional<std::filesystem::path> InstalledDataDirectory();

// $XDG_DATA_HOME/vorne-menu, or ~/.local/share/vorne-menu; empty when
// neither the variable nor HOME gives an absolute directory.
std::filesystem::path PlayerDirectory();

// Sets the DOS directories of `options` as above, making and seeding the
// player's directory where needed. Returns a message when that fails.
std::optional<std::string> SetUpFiles(HostOptions& options);

// Copies the installed settings, scores and saved games into `player` where
// it has no file of their name (in any letter case). Each copy is written
// whole under a temporary name and then renamed, never through a link.
std::optional<std::string> SeedPlayerDirectory(const std::filesystem::path& data,
                                               const std::filesystem::path& player);

// Where F12 puts its screenshots: the XDG pictures directory when it
// exists, otherwise the player's directory (made if needed).
std::filesystem::path PicturesDirectory();

}  // namespace host
