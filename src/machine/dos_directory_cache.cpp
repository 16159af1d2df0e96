#include "machine/dos_directory_cache.h"

#include <vector>

#include "formats/dos_names.h"

namespace machine {

void DosDirectoryCache::List(const std::filesystem::path& dir) {
  ++listings_;
  names_.clear();
  dir_ = dir;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string entry = it->path().filename().string();
    names_[formats::DosUpper(entry)].insert(std::move(entry));
  }
  // A directory that cannot be listed is listed again next time.
  listed_ = !ec;
}

std::optional<std::filesystem::path> DosDirectoryCache::Look(std::string_view name) const {
  auto it = names_.find(formats::DosUpper(name));
  if (it == names_.end()) return std::nullopt;
  // The one rule that picks among host names folding to one DOS name.
  auto picked = formats::PickFoldedName(std::vector<std::string>(it->second.begin(), it->second.end()), name);
  if (!picked) return std::nullopt;
  return dir_ / *picked;
}

std::optional<std::filesystem::path> DosDirectoryCache::Find(const std::filesystem::path& dir, std::string_view name,
                                                             bool list_on_miss) {
  if (listed_ && dir == dir_) {
    if (auto path = Look(name); path || !list_on_miss) return path;
  }
  // Not listed yet, another directory, or a name not kept: list it now.
  List(dir);
  return Look(name);
}

void DosDirectoryCache::Added(const std::filesystem::path& entry) {
  if (!listed_ || entry.parent_path() != dir_) return Forget();
  std::string name = entry.filename().string();
  names_[formats::DosUpper(name)].insert(std::move(name));
}

void DosDirectoryCache::Removed(const std::filesystem::path& entry) {
  if (!listed_ || entry.parent_path() != dir_) return Forget();
  const std::string name = entry.filename().string();
  auto it = names_.find(formats::DosUpper(name));
  if (it != names_.end()) it->second.erase(name);
}

}  // namespace machine
