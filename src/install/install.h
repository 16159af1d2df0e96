// Where the files of an installed program live.
//
// Installed, the program is in PREFIX/bin beside PREFIX/share/vorne-menu,
// which holds the data set and is never written. The DOS current directory
// is then an overlay: the player's own directory, $XDG_DATA_HOME/vorne-menu
// (~/.local/share/vorne-menu by default), over the installed data. The
// player's directory is made on first use and, at every start, given a copy
// of each installed settings, scores or saved-game file it lacks, the files
// that are the player's to change. vorne-menu and vorne-setup use the same places.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace install {

// The installed data directory beside this executable, if there is one.
std::optional<std::filesystem::path> InstalledDataDirectory();

// $XDG_DATA_HOME/vorne-menu, or ~/.local/share/vorne-menu; empty when
// neither the variable nor HOME gives an absolute directory.
std::filesystem::path PlayerDirectory();

// Copies the installed settings, scores and saved games into `player` where
// it has no file of their name (in any letter case). Each copy is written
// whole under a temporary name and then renamed, never through a link.
std::optional<std::string> SeedPlayerDirectory(const std::filesystem::path& data,
                                               const std::filesystem::path& player);

// The player's directory over `data`, made and seeded where needed. When
// the two are one directory (an install under ~/.local), it is the
// player's: `data` is then empty, and the player's files there are made
// writable by the player; where that cannot be, `error` says why.
struct PlayerFiles {
  std::filesystem::path player;  // empty when `error` says why there is none
  std::string error;
  std::optional<std::filesystem::path> data;  // what the player's directory lies over
};
PlayerFiles OpenPlayerDirectory(const std::filesystem::path& data);

// Where F12 puts its screenshots: the XDG pictures directory when it
// exists, otherwise the player's directory (made if needed).
std::filesystem::path PicturesDirectory();

}  // namespace install
