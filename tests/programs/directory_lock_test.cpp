// One menu at a time on a directory, and vorne-setup's changes under the
// same lock: an flock on the directory itself.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/demo_data.h"
#include "support/support.h"

namespace {

using testing::HasSubstr;

// Whether some process holds the directory's lock now.
bool Locked(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

TEST(DirectoryLock, ADirectoryInUseRefusesASecondMenuAndASettingsChange) {
  // The lock held as a running menu holds it, on a writable directory and on
  // a read-only one, where the lock needs no write either.
  for (bool read_only : {false, true}) {
    test::ScratchDir dir;
    test::InstallDemoDataSet(dir.path());
    const auto config = dir.Read("VORNE.CFG");
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    if (read_only) ::chmod(dir.path().c_str(), 0555);
    const std::string d = dir.path().string();
    const auto menu = test::RunMenu({"--headless", "--dir", d, "--max-seconds", "2", "--", "-RUN"});
    EXPECT_EQ(menu.exit_code, 64) << read_only << menu.out << menu.err;
    EXPECT_THAT(menu.err, HasSubstr("another menu runs on " + d)) << read_only;
    EXPECT_FALSE(dir.Exists("VORNE.$$$")) << read_only;
    if (!read_only) {
      const auto set = test::RunExecutable(VORNE_SETUP_PATH, {"set", "sound=sb8", "--dir", d});
      EXPECT_EQ(set.exit_code, 1) << set.err;
      EXPECT_THAT(set.err, HasSubstr("in use by a menu or another vorne-setup; nothing written"));
      EXPECT_EQ(dir.Read("VORNE.CFG"), config);
    }

    // Let go, the same runs go through: the menu to its bound (or, on the
    // read-only directory, to the stop that no temporary file brings).
    ::close(held);
    const auto free_menu = test::RunMenu({"--headless", "--dir", d, "--max-seconds", "2", "--", "-RUN"});
    EXPECT_EQ(free_menu.exit_code, read_only ? 255 : 124) << read_only << free_menu.out << free_menu.err;
    ::chmod(dir.path().c_str(), 0755);
    if (!read_only) {
      const auto set = test::RunExecutable(VORNE_SETUP_PATH, {"set", "sound=sb8", "--dir", d});
      EXPECT_EQ(set.exit_code, 0) << set.err;
      EXPECT_NE(dir.Read("VORNE.CFG"), config);
    }
  }
}

TEST(DirectoryLock, ARunningMenuHoldsItsDirectoryForTheWholeRun) {
  // The first menu waits on its input script, a FIFO, with the lock taken:
  // a second menu on the directory and a settings change are refused, a
  // menu on another directory runs. Once the script comes, the first runs
  // to its end and the directory is free again.
  test::ScratchDir dir, other, fifo_dir;
  test::InstallDemoDataSet(dir.path());
  test::InstallDemoDataSet(other.path());
  const std::string fifo = (fifo_dir / "script").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string d = dir.path().string();
  test::RunResult first;
  std::thread running([&] {
    first = test::RunMenu({"--headless", "--dir", d, "--input", fifo, "--max-seconds", "2", "--", "-RUN"});
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Locked(dir.path()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(Locked(dir.path()));

  const auto second = test::RunMenu({"--headless", "--dir", d, "--max-seconds", "2", "--", "-RUN"});
  EXPECT_EQ(second.exit_code, 64) << second.err;
  EXPECT_THAT(second.err, HasSubstr("another menu runs on"));
  const auto set = test::RunExecutable(VORNE_SETUP_PATH, {"set", "sound=sb8", "--dir", d});
  EXPECT_EQ(set.exit_code, 1) << set.err;
  const auto elsewhere =
      test::RunMenu({"--headless", "--dir", other.path().string(), "--max-seconds", "2", "--", "-RUN"});
  EXPECT_EQ(elsewhere.exit_code, 124) << elsewhere.err;

  int writer = -1;
  const auto writer_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (writer < 0 && std::chrono::steady_clock::now() < writer_deadline) {
    writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (writer >= 0) {
    const std::string script = "wait 1\n";
    EXPECT_EQ(::write(writer, script.data(), script.size()), ssize_t(script.size()));
    ::close(writer);
  }
  running.join();
  EXPECT_EQ(first.exit_code, 124) << first.err;
  EXPECT_FALSE(Locked(dir.path()));
}

}  // namespace
