#include "install/install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "files/files.h"
#include "formats/dos_names.h"

#ifndef VORNE_INSTALL_DATADIR
#define VORNE_INSTALL_DATADIR "share"
#endif

namespace install {

namespace {

constexpr const char* kName = "vorne-menu";

// The player's files among the installed ones, by their DOS names.
constexpr std::array<const char*, 7> kPlayerFiles = {"VORNE.CFG", "VORNE.TOP", "SLOT.1", "SLOT.2",
                                                     "SLOT.3",    "SLOT.4",    "SLOT.5"};

std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return {};
  return value;
}

std::filesystem::path Home() { return AbsoluteFromEnvironment("HOME"); }

// The file the program would open for `dos_name`, picked among the names
// that fold to it as the program picks. `ec` is set when the directory
// cannot be listed to the end: the name may then be there all the same.
std::optional<std::filesystem::path> FindFolded(const std::filesystem::path& dir, const std::string& dos_name,
                                                std::error_code& ec) {
  std::vector<std::string> entries;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    entries.push_back(it->path().filename().string());
  auto picked = formats::PickFoldedName(std::move(entries), dos_name);
  if (!picked) return std::nullopt;
  return dir / *picked;
}

bool CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Read within the files library's bound, and written whole beside the
  // target, on the disk before it takes its name: an empty copy left by a
  // crash would hide the installed file for good. The new file gets the
  // permissions any new file of the player's gets, so the player's copy is
  // the player's to change, whatever the installed file's permissions.
  std::string error;
  auto bytes = files::ReadInput(from.string(), error);
  return bytes && files::WriteWhole(to.string(), *bytes, files::WriteRules{}, error);
}

// $XDG_CONFIG_HOME/user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures".
std::filesystem::path XdgPicturesDirectory() {
  if (auto dir = AbsoluteFromEnvironment("XDG_PICTURES_DIR"); !dir.empty()) return dir;
  std::filesystem::path config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (config.empty() && !Home().empty()) config = Home() / ".config";
  if (config.empty()) return {};
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      if (Home().empty()) return {};
      value = Home().string() + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') return value;
  }
  return {};
}

// An install under the player's own data prefix (~/.local) puts the data in
// the player's directory itself. That directory is then the player's alone:
// no overlay (every file would count as installed and read-only, and the
// program could delete none of its own), and the player's files in it,
// installed read-only, are made the player's to change as a seeded copy is.
PlayerFiles OneDirectory(const std::filesystem::path& dir) {
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return {{}, "the installed data directory " + dir.string() +
                    " is also the player's directory, and cannot be written: " + std::strerror(errno), {}};
  for (const char* name : kPlayerFiles) {
    std::error_code ec;
    auto file = FindFolded(dir, name, ec);
    if (ec) return {{}, "cannot read the directory " + dir.string() + " of the player's files: " + ec.message(), {}};
    if (!file) continue;
    struct stat st {};
    // A link or another kind of file is left as it is: the program's own
    // rules refuse to write it.
    if (::lstat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) != 0) continue;
    if (::chmod(file->c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
      return {{}, "the installed data directory " + dir.string() + " is also the player's directory, and its " +
                      file->filename().string() + " cannot be made writable: " + std::strerror(errno), {}};
  }
  return {dir, {}, {}};
}

}  // namespace

std::optional<std::filesystem::path> InstalledDataDirectory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  std::filesystem::path data = exe.parent_path().parent_path() / VORNE_INSTALL_DATADIR / kName;
  if (!std::filesystem::is_directory(data, ec)) return std::nullopt;
  return data;
}

std::filesystem::path PlayerDirectory() {
  std::filesystem::path base = AbsoluteFromEnvironment("XDG_DATA_HOME");
  if (base.empty() && !Home().empty()) base = Home() / ".local" / "share";
  if (base.empty()) return {};
  return base / kName;
}

std::optional<std::string> SeedPlayerDirectory(const std::filesystem::path& data,
                                               const std::filesystem::path& player) {
  for (const char* name : kPlayerFiles) {
    // A directory that cannot be listed looks empty; a copy would then
    // replace the player's own file.
    std::error_code ec;
    if (FindFolded(player, name, ec)) continue;
    if (ec) return "cannot read the directory " + player.string() + " of the player's files: " + ec.message();
    auto installed = FindFolded(data, name, ec);
    if (!installed) continue;
    // The copy takes the installed file's own name: the program reads the
    // upper-case one of two names that fold together, so a copy named
    // SLOT.1 would hide a slot.1 the player's game writes later.
    if (!CopyWhole(*installed, player / installed->filename()))
      return "cannot copy " + installed->string() + " to " + player.string();
  }
  return std::nullopt;
}

PlayerFiles OpenPlayerDirectory(const std::filesystem::path& data) {
  std::filesystem::path player = PlayerDirectory();
  if (player.empty()) return {{}, "no home directory for the player's files; give one with --dir DIR", {}};
  std::error_code ec;
  std::filesystem::create_directories(player, ec);
  if (ec || !std::filesystem::is_directory(player, ec)) {
    const std::string why = ec ? ec.message() : "a file of that name is in the way";
    return {{}, "cannot make the directory " + player.string() + " for the player's files: " + why, {}};
  }
  if (std::filesystem::equivalent(player, data, ec)) return OneDirectory(player);
  if (auto error = SeedPlayerDirectory(data, player)) return {{}, *error, {}};
  return {player, {}, data};
}

std::filesystem::path PicturesDirectory() {
  std::error_code ec;
  std::filesystem::path pictures = XdgPicturesDirectory();
  if (!pictures.empty() && std::filesystem::is_directory(pictures, ec)) return pictures;
  // Never the player's hidden directory: the player would not find the
  // picture there.
  std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : here;
}

}  // namespace install
