// What one host directory holds, as the DOS layer looks names up in it.
//
// A DOS kept its directory in its buffers; listing the host directory for
// every open is what this saves. The names are listed once and kept, folded
// to DOS's upper case; a lookup of a name not kept lists the directory
// again before it says there is none, so a file that another process has
// added is found (a create, which makes a name not held new with an
// exclusive create, lists it again only when that meets a file). The program's own creates, deletes and renames are entered
// as they succeed; an operation that fails after it touched the directory
// forgets the listing.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace machine {

class DosDirectoryCache {
 public:
  // The entry of `dir` whose name folds to `name`'s upper case: the
  // upper-case one when there is one, else the first in byte order, so
  // every run picks the same; nullopt when none does. With `list_on_miss`
  // false a name not held is reported missing without a new listing.
  std::optional<std::filesystem::path> Find(const std::filesystem::path& dir, std::string_view name,
                                            bool list_on_miss = true);

  // The program made or removed the entry `entry` (a file name of the
  // directory listed).
  void Added(const std::filesystem::path& entry);
  void Removed(const std::filesystem::path& entry);
  // The directory may have changed in ways not known.
  void Forget() { listed_ = false; }

  // How many times the directory was listed (for the tests and benchmarks).
  uint64_t listings() const { return listings_; }

 private:
  void List(const std::filesystem::path& dir);
  std::optional<std::filesystem::path> Look(std::string_view name) const;

  bool listed_ = false;
  std::filesystem::path dir_;
  // Folded name -> the entries that fold to it.
  std::map<std::string, std::set<std::string>, std::less<>> names_;
  uint64_t listings_ = 0;
};

}  // namespace machine
