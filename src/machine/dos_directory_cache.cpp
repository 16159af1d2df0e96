#include "machine/dos_directory_cache.h"

#include "machine/dos_files.h"

namespace machine {

void DosDirectoryCache::List(const std::filesystem::path& dir) {
  ++listings_;
  names_.clear();
  dir_ = dir;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string entry = it->path().filename().string();
    names_[DosFiles::Upper(entry)].insert(std::move(entry));
  }
  // A directory that cannot be listed is listed again next time.
  listed_ = !ec;
}

std::optional<std::filesystem::path> DosDirectoryCache::Look(std::string_view name) const {
  const std::string wanted = DosFiles::Upper(name);
  auto it = names_.find(wanted);
  if (it == names_.end() || it->second.empty()) return std::nullopt;
  const auto& entries = it->second;
  return dir_ / (entries.count(wanted) ? wanted : *entries.begin());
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
  names_[DosFiles::Upper(name)].insert(std::move(name));
}

void DosDirectoryCache::Removed(const std::filesystem::path& entry) {
  if (!listed_ || entry.parent_path() != dir_) return Forget();
  const std::string name = entry.filename().string();
  auto it = names_.find(DosFiles::Upper(name));
  if (it != names_.end()) it->second.erase(name);
}

}  // namespace machine
