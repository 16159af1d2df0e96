// DOS file services over one host directory, the DOS current directory.
//
// Only plain 8.3 names are accepted; a name with a separator, a drive, "..",
// a wildcard or a part too long is refused with error 3 (path not found) and
// never reaches the file system. Names match the directory's files without
// regard to case. A new file gets the upper-cased name, unless a file of
// that name in another case exists, which is replaced.
//
// A file without write permission is read-only: opening it for writing,
// creating over it, deleting it or renaming over it fails with error 5, as on
// DOS; so does creating a file in a directory without write permission.
// Writing opens never follow a symbolic link and never reach a file with
// more than one hard link (error 5): nothing is ever written through a link
// planted in the directory. Creating a file where such a link stands takes
// the name from the link and makes a new file under it; the link's target
// keeps its bytes.
//
// Rename replaces an existing target in one step (the file system's rename),
// so a file replaced that way is never missing; DOS itself would refuse an
// existing target. The file that takes a file's place gets its permission
// bits (and its group, where the user may), as a file created over in place
// keeps them; a symbolic link of the target's name is replaced, not
// followed. The directory is flushed after the rename.
//
// An installed program adds a data directory beneath the current one: a
// name the current directory does not hold is looked up there, for reading
// only. Its files are never written, deleted or renamed (error 5, as for a
// read-only file); a new file of the same name is created in the current
// directory and hides it from then on.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_directory_cache.h"
#include "machine/dos_read_buffer.h"

namespace machine {

class DosFiles {
 public:
  static constexpr int kHandles = 20;
  static constexpr int kFirstFree = 5;  // 0-4: stdin, stdout, stderr, aux, prn

  DosFiles() = default;
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // Each starts the directory's listing afresh (a machine made again on a
  // directory may find it changed).
  void SetDirectory(std::filesystem::path dir) {
    dir_ = std::move(dir);
    names_.Forget();
  }
  const std::filesystem::path& directory() const { return dir_; }
  void SetDataDirectory(std::filesystem::path dir) {
    data_dir_ = std::move(dir);
    data_names_.Forget();
  }

  // Each returns the DOS error number through `error` (0 on success).
  std::optional<uint16_t> Open(std::string_view name, uint8_t access, uint16_t& error);
  std::optional<uint16_t> Create(std::string_view name, uint16_t& error);
  uint16_t Read(uint16_t handle, void* buffer, uint16_t count, uint16_t& error);
  uint16_t Write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& error);
  std::optional<uint32_t> Seek(uint16_t handle, int32_t offset, uint8_t from, uint16_t& error);
  bool Commit(uint16_t handle, uint16_t& error);
  bool Close(uint16_t handle, uint16_t& error);
  bool Delete(std::string_view name, uint16_t& error);
  bool Rename(std::string_view from, std::string_view to, uint16_t& error);

  // The runtime's pending-error slot (IOResult).
  uint16_t pending_error = 0;

  int open_count() const;
  void CloseAll();

  // Whether `name` is a plain 8.3 DOS name.
  static bool ValidName(std::string_view name);
  static std::string Upper(std::string_view name);
  // The directory entry that `name` names, case folded, in the current
  // directory and then the data directory; empty if none.
  std::optional<std::filesystem::path> Find(std::string_view name) const;

 private:
  // The host descriptor of an open handle at or above `lowest`; error 6
  // (invalid handle) for any other.
  std::optional<int> Descriptor(uint16_t handle, uint16_t& error, int lowest = 0) const;
  // The file a valid name names; error 3 for an invalid name, 2 for none.
  std::optional<std::filesystem::path> Existing(std::string_view name, uint16_t& error) const;
  bool DirectoryReadOnly() const;
  std::optional<std::filesystem::path> FindIn(const std::filesystem::path& dir, std::string_view name) const;
  // The program changed a file: no read buffer may hold its old bytes.
  void DropReadBuffers();
  // A file found in the data directory only, which nothing may change.
  bool InDataDirectory(const std::filesystem::path& path) const;

  std::filesystem::path dir_ = ".";
  std::filesystem::path data_dir_;
  std::array<int, kHandles> fds_{};  // host descriptors + 1; 0 = closed
  std::array<DosReadBuffer, kHandles> reads_{};  // active for handles open for reading only
  // What the current and the data directory hold (dos_directory_cache.h).
  mutable DosDirectoryCache names_, data_names_;
};

}  // namespace machine
