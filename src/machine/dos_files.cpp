#include "machine/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "formats/bank.h"
#include "formats/dos_names.h"
#include "hardware/dos.h"

namespace machine {

namespace {

using namespace hw::dos;

bool ReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

// A file that more than one directory entry names: writing it would change
// the file elsewhere on the disk too, so no writing open reaches it.
bool HardLinked(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink > 1; }

// Checks the file a writing open has reached (the name may have changed
// since it was looked at); closes it and says no when it is linked.
bool LinkedAfterOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !HardLinked(st)) return false;
  ::close(fd);
  return true;
}

// A file renamed over another takes the other's place as DOS's own way of
// replacing it, creating it over in place, would leave it: with its group
// (and owner, where the user may give them) and its permission bits. A group-writable
// settings file in a shared directory stays so, a private one private. The
// new file is reached without following a link.
void KeepOwnerAndMode(const std::filesystem::path& path, const struct stat& old) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if ((st.st_uid != old.st_uid || st.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)!::fchown(fd, uid_t(-1), old.st_gid);
    (void)!::fchmod(fd, old.st_mode & 0777);
  }
  ::close(fd);
}

// A rename is on the disk only once its directory is: without this a crash
// soon after could bring back the old file, or neither.
void SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)!::fsync(fd);
  ::close(fd);
}

uint16_t ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO: return kWriteFault;
    default: return kAccessDenied;
  }
}

}  // namespace

DosFiles::~DosFiles() { CloseAll(); }

std::optional<std::filesystem::path> DosFiles::Existing(std::string_view name, uint16_t& error) const {
  if (!ValidName(name)) {
    error = kPathNotFound;
    return std::nullopt;
  }
  auto path = Find(name);
  if (!path) error = kFileNotFound;
  return path;
}

bool DosFiles::DirectoryReadOnly() const {
  struct stat st {};
  return ::stat(dir_.c_str(), &st) == 0 && ReadOnlyMode(st.st_mode);
}

void DosFiles::CloseAll() {
  for (auto& fd : fds_) {
    if (fd) ::close(fd - 1);
    fd = 0;
  }
  for (auto& read : reads_) read.Stop();
}

void DosFiles::DropReadBuffers() {
  for (auto& read : reads_) read.Drop();
}

int DosFiles::open_count() const {
  return int(std::count_if(fds_.begin(), fds_.end(), [](int fd) { return fd != 0; }));
}

// The same plain 8.3 rule the bank tool applies to the entries it writes.
bool DosFiles::ValidName(std::string_view name) { return formats::IsEntryName(name); }

std::string DosFiles::Upper(std::string_view name) { return formats::DosUpper(name); }

std::optional<std::filesystem::path> DosFiles::Find(std::string_view name) const {
  if (auto path = FindIn(dir_, name)) return path;
  if (!data_dir_.empty()) return FindIn(data_dir_, name);
  return std::nullopt;
}

bool DosFiles::InDataDirectory(const std::filesystem::path& path) const {
  return !data_dir_.empty() && path.parent_path() == data_dir_;
}

std::optional<std::filesystem::path> DosFiles::FindIn(const std::filesystem::path& dir, std::string_view name) const {
  // The listing is kept (dos_directory_cache.h); several host files can fold
  // to one DOS name, and the cache picks among them as every run does.
  const bool data = !data_dir_.empty() && dir == data_dir_ && dir != dir_;
  return (data ? data_names_ : names_).Find(dir, name);
}

std::optional<uint16_t> DosFiles::Open(std::string_view name, uint8_t access, uint16_t& error) {
  error = 0;
  if (access > 2) {
    error = kInvalidAccess;
    return std::nullopt;
  }
  auto slot = std::find(fds_.begin() + kFirstFree, fds_.end(), 0);
  if (!ValidName(name)) {
    error = kPathNotFound;
    return std::nullopt;
  }
  if (slot == fds_.end()) {
    error = kTooManyOpenFiles;
    return std::nullopt;
  }
  auto path = Existing(name, error);
  if (!path) return std::nullopt;
  struct stat st {};
  bool writing = access != 0;
  if (writing && InDataDirectory(*path)) {
    error = kAccessDenied;
    return std::nullopt;
  }
  int lstat_result = writing ? ::lstat(path->c_str(), &st) : ::stat(path->c_str(), &st);
  if (lstat_result != 0) {
    error = ErrorFromErrno(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) || (writing && (ReadOnlyMode(st.st_mode) || HardLinked(st)))) {
    error = kAccessDenied;
    return std::nullopt;
  }
  int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  if (writing) flags |= O_NOFOLLOW;
  int fd = ::open(path->c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    error = ErrorFromErrno(errno);
    return std::nullopt;
  }
  if (writing && LinkedAfterOpen(fd)) {
    error = kAccessDenied;
    return std::nullopt;
  }
  *slot = fd + 1;
  if (!writing) reads_[size_t(slot - fds_.begin())].Start(fd);  // a regular file, as checked above
  return uint16_t(slot - fds_.begin());
}

std::optional<uint16_t> DosFiles::Create(std::string_view name, uint16_t& error) {
  error = 0;
  if (!ValidName(name)) {
    error = kPathNotFound;
    return std::nullopt;
  }
  auto slot = std::find(fds_.begin() + kFirstFree, fds_.end(), 0);
  if (slot == fds_.end()) {
    error = kTooManyOpenFiles;
    return std::nullopt;
  }
  int fd;
  std::filesystem::path created = dir_ / Upper(name);
  DropReadBuffers();
  // A name the kept listing does not hold is made new without listing the
  // directory again; one that another process has made meanwhile is found
  // in a new listing when the exclusive create meets it.
  const uint64_t listings = names_.listings();
  if (auto existing = names_.Find(dir_, name, false)) {
    created = *existing;
    struct stat st {};
    if (::lstat(existing->c_str(), &st) != 0) {
      error = ErrorFromErrno(errno);
      return std::nullopt;
    }
    const bool symbolic = S_ISLNK(st.st_mode);
    if ((!S_ISREG(st.st_mode) && !symbolic) || (!symbolic && ReadOnlyMode(st.st_mode))) {
      error = kAccessDenied;  // a directory or a read-only file
      return std::nullopt;
    }
    if (symbolic || HardLinked(st)) {
      // A link of this name (a stale temporary file planted or left so, say)
      // is not written through: the name is taken away from it and a new
      // file made under it, which is what a created file is on DOS.
      if (DirectoryReadOnly()) {
        error = kAccessDenied;
        return std::nullopt;
      }
      if (::unlink(existing->c_str()) != 0 && errno != ENOENT) {
        error = ErrorFromErrno(errno);
        return std::nullopt;
      }
      names_.Removed(*existing);
      fd = ::open(existing->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } else {
      // Emptied only once the open file is known not to be linked.
      fd = ::open(existing->c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0 && LinkedAfterOpen(fd)) {
        error = kAccessDenied;
        return std::nullopt;
      }
      if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
        error = ErrorFromErrno(errno);
        ::close(fd);
        return std::nullopt;
      }
    }
  } else {
    if (DirectoryReadOnly()) {
      error = kAccessDenied;
      return std::nullopt;
    }
    fd = ::open(created.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST && names_.listings() == listings) {
      names_.Forget();
      return Create(name, error);
    }
  }
  if (fd < 0) {
    error = ErrorFromErrno(errno);
    return std::nullopt;
  }
  names_.Added(created);
  *slot = fd + 1;
  return uint16_t(slot - fds_.begin());
}

std::optional<int> DosFiles::Descriptor(uint16_t handle, uint16_t& error, int lowest) const {
  error = 0;
  if (handle < lowest || handle >= kHandles || !fds_[handle]) {
    error = kInvalidHandle;
    return std::nullopt;
  }
  return fds_[handle] - 1;
}

uint16_t DosFiles::Read(uint16_t handle, void* buffer, uint16_t count, uint16_t& error) {
  const auto fd = Descriptor(handle, error);
  if (!fd) return 0;
  if (reads_[handle].active()) {
    int system_error = 0;
    const uint16_t done = reads_[handle].Read(buffer, count, system_error);
    if (system_error) error = ErrorFromErrno(system_error);
    return done;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(*fd, static_cast<uint8_t*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EBADF) {
        error = kAccessDenied;  // opened for writing only
        return 0;
      }
      error = ErrorFromErrno(errno);
      return uint16_t(done);
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return uint16_t(done);
}

uint16_t DosFiles::Write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& error) {
  const auto descriptor = Descriptor(handle, error);
  if (!descriptor) return 0;
  const int fd = *descriptor;
  DropReadBuffers();
  if (count == 0) {  // a write of 0 bytes truncates the file at the pointer
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(fd, at) != 0) error = ErrorFromErrno(errno);
    return 0;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, static_cast<const uint8_t*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EBADF) {
        error = kAccessDenied;  // opened for reading only
        return 0;
      }
      // A full disk: DOS reports fewer bytes written, with no error.
      if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG) error = ErrorFromErrno(errno);
      break;
    }
    done += size_t(n);
  }
  return uint16_t(done);
}

std::optional<uint32_t> DosFiles::Seek(uint16_t handle, int32_t offset, uint8_t from, uint16_t& error) {
  const auto fd = Descriptor(handle, error);
  if (!fd) return std::nullopt;
  if (from > 2) {
    error = kInvalidFunction;
    return std::nullopt;
  }
  int whence = from == 0 ? SEEK_SET : from == 1 ? SEEK_CUR : SEEK_END;
  if (reads_[handle].active()) {
    auto at = reads_[handle].Seek(offset, whence);
    if (!at) error = kInvalidFunction;  // a position before the start of the file
    return at ? std::optional<uint32_t>(uint32_t(*at)) : std::nullopt;
  }
  off_t at = ::lseek(*fd, offset, whence);
  if (at < 0) {
    error = kInvalidFunction;  // a position before the start of the file
    return std::nullopt;
  }
  return uint32_t(at);
}

bool DosFiles::Commit(uint16_t handle, uint16_t& error) {
  const auto fd = Descriptor(handle, error);
  if (!fd) return false;
  if (::fsync(*fd) != 0 && errno != EINVAL) {
    error = ErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool DosFiles::Close(uint16_t handle, uint16_t& error) {
  // The five standard handles stay open.
  const auto fd = Descriptor(handle, error, kFirstFree);
  if (!fd) return false;
  int result = ::close(*fd);
  fds_[handle] = 0;
  reads_[handle].Stop();
  if (result != 0 && errno != EINTR) {
    error = ErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool DosFiles::Delete(std::string_view name, uint16_t& error) {
  error = 0;
  auto path = Existing(name, error);
  if (!path) return false;
  if (InDataDirectory(*path)) {
    error = kAccessDenied;
    return false;
  }
  struct stat st {};
  if (::lstat(path->c_str(), &st) != 0) {
    error = ErrorFromErrno(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ReadOnlyMode(st.st_mode)) || DirectoryReadOnly()) {
    error = kAccessDenied;
    return false;
  }
  DropReadBuffers();
  if (::unlink(path->c_str()) != 0) {
    error = ErrorFromErrno(errno);
    names_.Forget();
    return false;
  }
  names_.Removed(*path);
  return true;
}

bool DosFiles::Rename(std::string_view from, std::string_view to, uint16_t& error) {
  error = 0;
  if (!ValidName(to)) {
    error = kPathNotFound;
    return false;
  }
  auto source = Existing(from, error);
  if (!source) return false;
  if (InDataDirectory(*source) || DirectoryReadOnly()) {
    error = kAccessDenied;
    return false;
  }
  std::filesystem::path target = dir_ / Upper(to);
  std::optional<struct stat> replaced;
  if (auto existing = FindIn(dir_, to)) {
    struct stat st {};
    if (::lstat(existing->c_str(), &st) == 0) {
      // A symbolic link's name is replaced, never followed.
      if ((!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) || (S_ISREG(st.st_mode) && ReadOnlyMode(st.st_mode))) {
        error = kAccessDenied;
        return false;
      }
      if (S_ISREG(st.st_mode)) replaced = st;
    }
    target = *existing;
  }
  if (replaced) KeepOwnerAndMode(*source, *replaced);
  DropReadBuffers();
  if (::rename(source->c_str(), target.c_str()) != 0) {
    error = ErrorFromErrno(errno);
    names_.Forget();
    return false;
  }
  names_.Removed(*source);
  names_.Added(target);
  SyncDirectory(dir_);
  return true;
}

}  // namespace machine
