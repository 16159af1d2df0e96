// What every test may use: scratch directories, fresh machines and runs of
// the built vorne-menu under a wall-clock timeout.
#pragma once
#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "machine/machine.h"

namespace test {

// A fresh, empty directory under the build tree, removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void Write(const std::string& name, const std::string& text) const;
  std::vector<uint8_t> Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// A machine on `dir` with the program's command line `arguments`.
std::unique_ptr<machine::Machine> FreshMachine(const std::filesystem::path& dir,
                                               std::vector<std::string> arguments = {},
                                               machine::Options options = {});

struct RunResult {
  int exit_code = -1;  // -1: killed by the timeout
  std::string out;
  std::string err;
  bool timed_out = false;
};

// Runs the program at `path` with `args` in `cwd` (empty: this process's
// working directory), standard input empty; the process is killed after
// timeout_s seconds of wall-clock time.
RunResult RunExecutable(const std::string& path, const std::vector<std::string>& args, int timeout_s = 60,
                        const std::filesystem::path& cwd = {});
// The same run under a file-size limit of 0 bytes (`ulimit -f 0`), with
// SIGXFSZ at its default: every write to a file fails.
RunResult RunExecutableWithoutFileRoom(const std::string& path, const std::vector<std::string>& args,
                                        int timeout_s = 60, const std::filesystem::path& cwd = {});
// The same run with its standard output on `device` (/dev/full: every
// write to it fails), through /bin/sh.
RunResult RunExecutableInto(const std::string& path, const std::string& device, const std::vector<std::string>& args,
                            int timeout_s = 60);
// The same run as user and group `uid` (this process must be root). The
// program is opened and `cwd` entered before the user changes, so neither
// needs a path that user can reach: a checkout in a private directory still
// works, as long as every other path given is relative to `cwd` and stays
// below the directories the user may search. Exit code 125: the user could
// not be taken on.
RunResult RunExecutableAs(uid_t uid, const std::string& path, const std::vector<std::string>& args, int timeout_s,
                          const std::filesystem::path& cwd);
// A WAV file the host wrote: 8-bit samples. A file that is no WAV file
// reads as empty (no rate, no samples).
struct Wav {
  uint32_t rate_hz = 0;
  uint16_t channels = 0;
  uint16_t bits = 0;
  std::vector<uint8_t> samples;
};
Wav ReadWav(const std::filesystem::path& path);

// The built vorne-menu. Every run fails the test that made it if the
// machine's end check reports anything the program left behind.
RunResult RunMenu(const std::vector<std::string>& args, int timeout_s = 60);

// Runs `body` as the program would run it and returns the exit code it ends
// the program with, or -1 if it returns.
template <typename F>
int ExitCodeOf(F&& body) {
  try {
    body();
  } catch (const frame::ProgramEnd& end) {
    return end.code;
  }
  return -1;
}

// The reads and seeks of each bank entry a trace file shows opened, in
// order and without their handle: {"seek 5fc 0", "read 300 -> 300", ...}
// for each entry, from the reader's open of "VORNE.$$$" to its delete.
std::vector<std::vector<std::string>> EntryReads(const std::filesystem::path& trace);

// Lines of `text` that begin with "end-check:".
std::vector<std::string> EndCheckLines(const std::string& err);

}  // namespace test
