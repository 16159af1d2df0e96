// vorne-setup keys ended or stopped by a signal, in a pseudo-terminal under
// job control as a shell runs it: the tool in a process group of its own in
// the terminal's foreground, its parent the session's leader. The terminal
// must never be left raw, without echo.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "support/dataset.h"
#include "support/support.h"

namespace {

constexpr tcflag_t kLocalModes = ECHO | ICANON | ISIG | IEXTEN;
constexpr tcflag_t kInputModes = IXON | ICRNL;

// The constructor forks a session leader, which forks the tool in turn. The test is therefore not
// the tool's parent: it learns the pid through a pipe and the ending through the leader's exit
// code. If a step of the setup fails, keys_ stays -1 and started() is false.
class KeysSession {
 public:
  explicit KeysSession(const std::filesystem::path& dir) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string slave_name = ::ptsname(master_);
    // Kept open for the whole session, so the modes can still be read after the tool has ended.
    // O_NOCTTY keeps the terminal from becoming the test's own.
    slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    // The modes as the terminal was made, before the tool can set it raw.
    if (slave_ >= 0) ::tcgetattr(slave_, &initial_);
    int pids[2];
    if (slave_ < 0 || ::pipe(pids) != 0) return;
    leader_ = ::fork();
    if (leader_ == 0) {
      // The shell: leads the session whose terminal this is.
      ::setsid();
      const int tty = ::open(slave_name.c_str(), O_RDWR);
      if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(126);
      // Parent and child both call setpgid, so the group exists whichever runs first. The job is
      // then in the background, where tcsetpgrp would stop it with SIGTTOU; that signal is ignored
      // for the call and put back before execl, because an ignored signal stays ignored across it.
      const pid_t job = ::fork();
      if (job == 0) {
        ::setpgid(0, 0);
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(tty, ::getpgrp());
        ::signal(SIGTTOU, SIG_DFL);
        // SIGQUIT dumps core by default; the limit of 0 prevents the file.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::dup2(tty, 0);
        ::dup2(tty, 1);
        ::dup2(tty, 2);
        const std::string d = dir.string();
        ::execl(VORNE_SETUP_PATH, VORNE_SETUP_PATH, "--dir", d.c_str(), "keys", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      ::setpgid(job, job);
      ::write(pids[1], &job, sizeof job);
      // Without WUNTRACED waitpid returns when the job ends, not when it stops, so the leader
      // outlasts a SIGTSTP. A job ended by SIGTERM (15) gives 143.
      int status = 0;
      ::waitpid(job, &status, 0);
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 125);
    }
    ::close(pids[1]);
    // The write end is closed first: if the leader exits before sending a pid, read then returns 0
    // instead of blocking.
    if (::read(pids[0], &keys_, sizeof keys_) != sizeof keys_) keys_ = -1;
    ::close(pids[0]);
  }
  // The checks for > 0 matter, as kill with -1 would signal every process the test may signal.
  // Wait sets both pids to -1 once the leader is reaped.
  ~KeysSession() {
    if (keys_ > 0) ::kill(keys_, SIGKILL);
    if (leader_ > 0) {
      ::kill(leader_, SIGKILL);
      ::waitpid(leader_, nullptr, 0);
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool started() const { return keys_ > 0; }
  pid_t keys() const { return keys_; }
  const std::string& shown() const { return shown_; }
  const termios& initial() const { return initial_; }

  termios Modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }
  bool Raw() const { return (Modes().c_lflag & (ECHO | ICANON)) == 0; }
  // The state letter stands two places after the name's closing parenthesis: in "12 (x) T 11" that
  // is index 5, then 7. The search runs from the end because the name may itself hold parentheses.
  // A process that is gone gives an empty line and false.
  bool Stopped() const {
    std::ifstream stat("/proc/" + std::to_string(keys_) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
  }
  void Type(const std::string& keys) const { ::write(master_, keys.data(), keys.size()); }

  // Reads what the terminal shows until `done` holds; false after 10 s.
  bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Draining inside the loop updates shown() for the condition and keeps the tool from
      // blocking on a full terminal buffer.
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Drain();
    return true;
  }
  // The tool's exit code, or 128 + the signal that ended it.
  int Wait() {
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(leader_, &status, WNOHANG) == leader_; });
    // The pids are kept on a timeout, so the destructor still kills both processes.
    if (!ended) return -1;
    leader_ = keys_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void Drain() {
    char buffer[1024];
    // Non-blocking for this loop, so read fails once nothing is waiting; the old flags come back
    // for the writes in Type.
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) shown_.append(buffer, size_t(n));
    ::fcntl(master_, F_SETFL, flags);
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t leader_ = -1;
  pid_t keys_ = -1;
  std::string shown_;
  termios initial_{};
};

void ExpectModesAsBefore(const termios& now, const termios& before, const char* what) {
  EXPECT_EQ(now.c_lflag & kLocalModes, before.c_lflag & kLocalModes) << what;
  EXPECT_EQ(now.c_iflag & kInputModes, before.c_iflag & kInputModes) << what;
}

TEST(SetupKeysSignals, ASignalThatEndsTheToolPutsTheTerminalBack) {
  test::ScratchDir dir;
  test::MinimalDataSet().Install(dir.path());
  const std::vector<uint8_t> settings = dir.Read("VORNE.CFG");
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    const std::string what = strsignal(sig);
    KeysSession session(dir.path());
    ASSERT_TRUE(session.started()) << what;
    const termios before = session.initial();
    ASSERT_NE(before.c_lflag & ECHO, 0u);
    // The prompt shows that the tool has got as far as reading keys; a signal sent sooner could
    // arrive before the terminal is raw and test nothing.
    ASSERT_TRUE(session.WaitFor([&] { return session.shown().find("left (now ") != std::string::npos; }))
        << what << ": " << session.shown();
    ASSERT_TRUE(session.Raw()) << what;
    ::kill(session.keys(), sig);
    EXPECT_EQ(session.Wait(), 128 + sig) << what << ": ended by the signal, as it was\n" << session.shown();
    ExpectModesAsBefore(session.Modes(), before, what.c_str());
    EXPECT_EQ(dir.Read("VORNE.CFG"), settings) << what << ": nothing written";
  }
}

TEST(SetupKeysSignals, AStopPutsTheTerminalBackAndGoingOnMakesItRawAgain) {
  test::ScratchDir dir;
  test::MinimalDataSet().Install(dir.path());
  KeysSession session(dir.path());
  ASSERT_TRUE(session.started());
  const termios before = session.initial();
  ASSERT_TRUE(session.WaitFor([&] { return session.shown().find("left (now ") != std::string::npos; }))
      << session.shown();
  ASSERT_TRUE(session.Raw());
  // The second round shows that a stop is still handled after the tool has been continued once.
  for (int round = 0; round < 2; ++round) {
    ::kill(session.keys(), SIGTSTP);
    // The modes are read once the process is seen stopped, so the tool must have put them back
    // before stopping.
    ASSERT_TRUE(session.WaitFor([&] { return session.Stopped(); })) << "SIGTSTP stops it, round " << round;
    ExpectModesAsBefore(session.Modes(), before, "stopped");
    ::kill(session.keys(), SIGCONT);
    // Both conditions are needed: the process runs again a little before it has set the terminal
    // raw.
    ASSERT_TRUE(session.WaitFor([&] { return !session.Stopped() && session.Raw(); })) << "raw again, round " << round;
  }
  // The keys are still read, one at a time, and written.
  session.Type("ad");
  ASSERT_TRUE(session.WaitFor([&] { return session.shown().find("up (now ") != std::string::npos; }))
      << session.shown();
  // With "ad" this makes six keys, matching the six bytes compared at offsets 42 to 47.
  session.Type("ws \x01");
  EXPECT_EQ(session.Wait(), 0) << session.shown();
  EXPECT_NE(session.shown().find("written"), std::string::npos) << session.shown();
  const std::vector<uint8_t> settings = dir.Read("VORNE.CFG");
  EXPECT_EQ(std::vector<uint8_t>(settings.begin() + 42, settings.begin() + 48),
            (std::vector<uint8_t>{30, 32, 17, 31, 57, 29}));
  ExpectModesAsBefore(session.Modes(), before, "at the end");
}

}  // namespace
