/*
 * Gives tests scratch folders, machines, child processes and readers for what a program leaves
 * behind. The RunExecutable functions share Run, which forks, gathers both output streams through
 * pipes until they close or time runs out, and then reaps the child. RunMenu adds a test failure
 * for a timeout and for each end-check line.
 */
#include "support/support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

namespace test {

namespace {
// Together with the process id this keeps folder names apart, both among test processes running
// side by side and within one.
std::atomic<int> g_counter{0};
}

ScratchDir::ScratchDir() {
  auto base = std::filesystem::path(VORNE_BINARY_DIR) / "scratch";
  std::filesystem::create_directories(base);
  std::string name = "t" + std::to_string(::getpid()) + "-" + std::to_string(g_counter++);
  path_ = base / name;
  // Process ids come round again, so a folder from an earlier run may still carry this name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // Errors go into ec and are ignored, as a destructor must not throw. The permission is restored
  // on the folder itself, not on folders inside it.
  std::error_code ec;
  // Give back write permission that a test may have taken away.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void ScratchDir::Write(const std::string& name, const std::string& text) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << text;
}

std::vector<uint8_t> ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The link itself is looked at, not its target, so a dangling symbolic link counts as existing.
bool ScratchDir::Exists(const std::string& name) const {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ec));
}

std::unique_ptr<machine::Machine> FreshMachine(const std::filesystem::path& dir, std::vector<std::string> arguments,
                                               machine::Options options) {
  // The two parameters win over whatever the options hold for the folder and the arguments.
  options.dir = dir;
  options.arguments = std::move(arguments);
  return std::make_unique<machine::Machine>(std::move(options));
}

namespace {

RunResult Run(const std::string& path, const std::vector<std::string>& args, int timeout_s,
              const std::filesystem::path& cwd, std::optional<uid_t> user, bool no_file_room = false) {
  RunResult result;
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return result;
  // Opened here, so that another user need not reach its path.
  const int program = user ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    // A program that reads its input meets the end at once instead of waiting on the terminal of
    // the test run.
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    // Exit code 126 stands for failed preparation, 125 for a failed change of user and 127 for a
    // failed exec. A program that ends with one of these codes itself looks the same.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    if (no_file_room) {
      // As `ulimit -f 0` leaves it: the limit's signal at its default, so a
      // program that does not see to it is killed by its first write.
      ::signal(SIGXFSZ, SIG_DFL);
      struct rlimit limit {};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      // Lowers the soft limit and keeps the hard one. The limit applies to files and not to pipes,
      // so the output still reaches the test.
      limit.rlim_cur = 0;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    // The user id goes last: once it is given up, the process may no longer change its groups. The
    // group gets the same number as the user.
    if (user && (program < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0))
      ::_exit(125);
    // All strings are in place before argv takes pointers to them; adding one later could move
    // them.
    std::vector<std::string> storage = {path};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (user)
      ::fexecve(program, argv.data(), environ);
    else
      ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The parent has to close its write ends, or the pipes would never report their end and the loop
  // would run to the deadline.
  if (program >= 0) ::close(program);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  // Both pipes are watched together, so a child that fills one while the other is idle does not
  // get stuck.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    // Worked out anew on each turn, so the limit covers the whole run and not each wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    if (::poll(fds, 2, int(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        // poll passes over negative descriptors, so the finished stream drops out while the other
        // goes on.
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, size_t(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal or by the timeout leaves exit_code at its initial value.
  if (!result.timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace

RunResult RunExecutable(const std::string& path, const std::vector<std::string>& args, int timeout_s,
                        const std::filesystem::path& cwd) {
  return Run(path, args, timeout_s, cwd, std::nullopt);
}

RunResult RunExecutableWithoutFileRoom(const std::string& path, const std::vector<std::string>& args, int timeout_s,
                                        const std::filesystem::path& cwd) {
  return Run(path, args, timeout_s, cwd, std::nullopt, true);
}

RunResult RunExecutableInto(const std::string& path, const std::string& device, const std::vector<std::string>& args,
                            int timeout_s) {
  // The shell receives the program as $0 and the arguments as "$@", so spaces in them survive,
  // while device becomes part of the command text. With exec the program takes the shell's place,
  // and the timeout and the exit code apply to it directly.
  std::vector<std::string> sh = {"-c", "exec \"$0\" \"$@\" > " + device, path};
  sh.insert(sh.end(), args.begin(), args.end());
  return RunExecutable("/bin/sh", sh, timeout_s);
}

// Needs the right to change user; without it the result is exit code 125.
RunResult RunExecutableAs(uid_t uid, const std::string& path, const std::vector<std::string>& args, int timeout_s,
                          const std::filesystem::path& cwd) {
  return Run(path, args, timeout_s, cwd, uid);
}

Wav ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav w;
  // A file that is too short or starts differently gives a default Wav, so callers see no samples
  // rather than an exception.
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt ")
    return w;
  // The top byte is widened before its shift, as 128 or more shifted by 24 does not fit in a
  // signed int.
  auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
  w.channels = uint16_t(b[22] | b[23] << 8);
  w.rate_hz = u32(24);
  w.bits = uint16_t(b[34] | b[35] << 8);
  uint32_t size = u32(40);
  // A size that does not fit the file leaves samples empty but the format fields filled: 100 bytes
  // claimed in a 100-byte file would need 144.
  if (44 + size <= b.size()) w.samples.assign(b.begin() + 44, b.begin() + 44 + size);
  return w;
}

// The failures are not fatal, so the test still gets the result and goes on.
RunResult RunMenu(const std::vector<std::string>& args, int timeout_s) {
  RunResult result = RunExecutable(VORNE_MENU_PATH, args, timeout_s);
  if (result.timed_out) ADD_FAILURE() << "vorne-menu did not end within " << timeout_s << " s of wall-clock time";
  for (const auto& line : EndCheckLines(result.err)) ADD_FAILURE() << line;
  return result;
}

std::vector<std::string> EndCheckLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("end-check:", 0) == 0) lines.push_back(line);
  return lines;
}

// Gives one list per opening of VORNE.$$$, with the reads and seeks made through it in order.
// Handle numbers are left out, so runs that got different handles can be compared: with handle 5,
// the sample line below becomes "read 800 -> 800".
std::vector<std::vector<std::string>> EntryReads(const std::filesystem::path& trace) {
  std::vector<std::vector<std::string>> entries;
  std::ifstream in(trace);
  std::string handle;
  for (std::string line; std::getline(in, line);) {
    // "1850.001 dos read 5 800 -> 800"
    const size_t at = line.find(" dos ");
    if (at == std::string::npos) continue;
    const std::string call = line.substr(at + 5);
    if (call.rfind("open VORNE.$$$ ", 0) == 0) {
      handle = call.substr(call.rfind(' ') + 1);
      entries.emplace_back();
      continue;
    }
    // After the delete the number may belong to another file, so calls are ignored until the next
    // open.
    if (call.rfind("delete VORNE.$$$", 0) == 0) handle.clear();
    if (handle.empty()) continue;
    for (const std::string kind : {"read ", "seek "}) {
      // The space after the handle keeps handle 5 from matching 51.
      if (call.rfind(kind + handle + " ", 0) != 0) continue;
      std::string rest = call.substr(kind.size() + handle.size() + 1);
      // A seek's result repeats its target: keep the request only.
      if (kind == "seek ") rest = rest.substr(0, rest.find(" ->"));
      entries.back().push_back(kind + rest);
    }
  }
  return entries;
}

}  // namespace test
