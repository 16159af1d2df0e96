/*
 * Turns DOS names into real paths within a Place and carries fixed-size records between those
 * files and memory. Reads try the user directory and then the data directory, while writes touch
 * only the user directory. The refusal check and the write both look VORNE.CFG up through
 * FindFile, so they settle on the same spelling. Nothing is cached: each call scans the directory
 * again.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "formats/dos_names.h"
#include "install/install.h"
#include "files/files.h"

namespace setup {

namespace fs = std::filesystem;

std::optional<Place> DefaultPlace(std::string& error) {
  auto data = install::InstalledDataDirectory();
  if (!data) return Place{fs::path("."), std::nullopt};
  install::PlayerFiles files = install::OpenPlayerDirectory(*data);
  if (files.player.empty()) {
    error = files.error;
    return std::nullopt;
  }
  return Place{files.player, files.data};
}

std::optional<fs::path> FindFile(const fs::path& dir, std::string_view name) {
  // As the program picks among names that fold to one DOS name.
  std::error_code ec;
  std::vector<std::string> entries;
  // An error ends the scan without throwing, so a directory that does not exist yet simply holds
  // no file.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path().filename().string());
  auto picked = formats::PickFoldedName(std::move(entries), name);
  if (!picked) return std::nullopt;
  return dir / *picked;
}

RecordFile ReadRecordFile(const Place& place, std::string_view name, size_t size) {
  RecordFile file;
  file.bytes.assign(size, 0);
  std::optional<fs::path> path = FindFile(place.user, name);
  if (!path && place.data) path = FindFile(*place.data, name);
  if (!path) return file;
  file.path = path;
  // Read as the program opens it: a directory or a device is read no
  // further than the record goes.
  std::string error;
  auto bytes = files::ReadInput(path->string(), error, files::kMaxInputBytes);
  if (!bytes) {
    file.error = error;
    return file;
  }
  // With a size of 64, a 10-byte file gives read 10 and leaves 54 zeros; a 100-byte file gives
  // read 64.
  file.read = std::min(size, bytes->size());
  std::copy_n(bytes->begin(), file.read, file.bytes.begin());
  return file;
}

bool WriteSettings(const Place& place, const formats::SettingsRecord& record, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(place.user, ec)) {
    // An install's user directory is made on its first write.
    if (place.data && (fs::create_directories(place.user, ec), ec)) {
      error = place.user.string() + ": " + ec.message();
      return false;
    }
    if (!place.data) {
      error = place.user.string() + ": not a directory";
      return false;
    }
  }
  const auto existing = FindFile(place.user, "VORNE.CFG");
  // Keeping a spelling such as "vorne.cfg" replaces that file instead of adding a second one that
  // folds to the same name.
  const std::string name = existing ? existing->filename().string() : "VORNE.CFG";
  const int dir_fd = ::open(place.user.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    error = place.user.string() + ": " + std::strerror(errno);
    return false;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  files::WriteRules rules;
  rules.refuse_read_only = true;
  rules.refuse_link = true;
  rules.in_place_fallback = true;
  const bool written = files::WriteWholeAt(dir_fd, name, {bytes, sizeof record}, rules, error);
  ::close(dir_fd);
  if (!written) error = (place.user / name).string() + ": " + error;
  return written;
}

std::optional<std::string> SettingsRefusal(const Place& place) {
  const auto existing = FindFile(place.user, "VORNE.CFG");
  if (!existing) return std::nullopt;
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and the next test could never match.
  if (::lstat(existing->c_str(), &st) != 0) return std::nullopt;  // the write says why
  if (S_ISLNK(st.st_mode)) return existing->string() + ": is a symbolic link; not written through";
  // Must come before the link count, which is often above 1 for a directory.
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  if (st.st_nlink > 1) return existing->string() + ": has " + std::to_string(st.st_nlink) + " hard links";
  // Any write bit passes: 0644 & 0222 is 0200, while 0444 gives 0.
  if ((st.st_mode & 0222) == 0) return existing->string() + ": is read-only";
  return std::nullopt;
}

}  // namespace setup
