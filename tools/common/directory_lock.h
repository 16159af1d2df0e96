// One program at a time on a directory of the program's files.
//
// Two menus on one directory stop each other (each deletes the temporary
// file the other is reading), and two vorne-setup runs that change the
// settings at once lose one change. So the menu, for its whole run, and
// vorne-setup, around its read, change and write, hold a lock on the
// directory. The lock is an flock on the directory itself, which needs no
// file in it (the program's DOS names never see it) and no write
// permission: it works on a read-only directory too. A directory that
// cannot be opened or locked at all (a file system without locks) is used
// without one, as before.
#pragma once
#include <filesystem>

namespace tools {

class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock of `dir`, waiting up to `wait_ms` for another holder to
  // let go. False when another program holds it still; true when it is
  // taken, or when the directory cannot be locked at all. Held until this
  // object goes.
  bool Take(const std::filesystem::path& dir, int wait_ms);

 private:
  int fd_ = -1;
};

}  // namespace tools
