/*
 * Chooses the DOS directories: an explicit directory leaves the options alone, an install supplies
 * the player's directory and its data, and otherwise the defaults stand.
 */
#include "host/files.h"

namespace host {

std::optional<std::string> SetUpFiles(HostOptions& options) {
  if (options.dir_given) return std::nullopt;
  auto data = install::InstalledDataDirectory();
  if (!data) return std::nullopt;  // not installed: the working directory
  install::PlayerFiles files = install::OpenPlayerDirectory(*data);
  if (files.player.empty()) return files.error;
  options.machine.dir = files.player;
  options.machine.data_dir = files.data.value_or(std::filesystem::path());
  return std::nullopt;
}

}  // namespace host
