#include "terminal_keys.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <string>

namespace setup {

namespace {

constexpr uint8_t kCtrl = 29, kAlt = 56, kEnter = 28, kTab = 15, kBackspace = 14, kSpace = 57;

// The key that types `c` on a US layout, Shift or not; 0 if none.
uint8_t CharacterKey(char c) {
  static constexpr std::string_view kRows[] = {
      // Unshifted and shifted characters from scan code 2 on.
      "1234567890-=", "!@#$%^&*()_+",
  };
  if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (std::string_view row : kRows) {
    const size_t at = row.find(c);
    if (at != std::string_view::npos) return uint8_t(2 + at);
  }
  static constexpr std::string_view kLetters[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static constexpr std::string_view kShifted[] = {"QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  static constexpr uint8_t kFirst[] = {16, 30, 43};
  for (int r = 0; r < 3; ++r) {
    size_t at = kLetters[r].find(c);
    if (at == std::string_view::npos) at = kShifted[r].find(c);
    if (at != std::string_view::npos) return uint8_t(kFirst[r] + at);
  }
  if (c == ' ') return kSpace;
  return 0;
}

KeyPress Key(uint8_t code) { return code == 0 ? KeyPress{} : KeyPress{KeyPress::Kind::Key, code}; }

// ESC [ ... final: the cursor, editing and function keys (modifiers such as
// ";5" are ignored).
KeyPress Csi(std::string_view body) {
  if (body.empty()) return {};
  const char final = body.back();
  const std::string params(body.substr(0, body.size() - 1));
  const int first = params.empty() ? 0 : std::atoi(params.c_str());
  switch (final) {
    case 'A': return Key(72);
    case 'B': return Key(80);
    case 'C': return Key(77);
    case 'D': return Key(75);
    case 'E': return Key(76);
    case 'H': return Key(71);
    case 'F': return Key(79);
    case '~':
      switch (first) {
        case 1: case 7: return Key(71);
        case 2: return Key(82);
        case 3: return Key(83);
        case 4: case 8: return Key(79);
        case 5: return Key(73);
        case 6: return Key(81);
        case 11: case 12: case 13: case 14: case 15: return Key(uint8_t(59 + first - 11));
        case 17: case 18: case 19: case 20: case 21: return Key(uint8_t(64 + first - 17));
        case 23: return Key(87);
        case 24: return Key(88);
        default: return {};
      }
    default: return {};
  }
}

}  // namespace

KeyPress DecodeKey(std::string_view s) {
  if (s.empty()) return {};
  const char c = s[0];
  if (c != '\x1B') {
    if (s.size() != 1) return {};
    if (c == '\r' || c == '\n') return Key(kEnter);
    if (c == '\t') return Key(kTab);
    if (c == '\x7F' || c == '\b') return Key(kBackspace);
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20) return Key(kCtrl);  // Ctrl with a letter, or Ctrl+Space (0)
    return Key(CharacterKey(c));
  }
  if (s.size() == 1) return {KeyPress::Kind::Cancel, 0};
  if (s[1] == '[') {
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (s.size() == 4 && s[2] == '[' && s[3] >= 'A' && s[3] <= 'E') return Key(uint8_t(59 + s[3] - 'A'));
    return Csi(s.substr(2));
  }
  if (s[1] == 'O' && s.size() == 3) {
    switch (s[2]) {
      case 'A': return Key(72);
      case 'B': return Key(80);
      case 'C': return Key(77);
      case 'D': return Key(75);
      case 'H': return Key(71);
      case 'F': return Key(79);
      case 'M': return Key(kEnter);
      case 'P': case 'Q': case 'R': case 'S': return Key(uint8_t(59 + s[2] - 'P'));
      default: return {};
    }
  }
  if (s.size() == 2 && s[1] == '\x1B') return {KeyPress::Kind::Cancel, 0};
  if (s.size() == 2) return Key(kAlt);  // Alt with a key
  return {};
}

namespace {

// One byte, waiting at most `timeout_ms` (-1: for ever); false at the end of
// input or when nothing came in time.
bool ReadByte(int fd, int timeout_ms, char& c, bool& ended) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&p, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    const ssize_t got = ::read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
      return false;
    }
    return true;
  }
}

}  // namespace

KeyPress ReadKey(int fd) {
  char c = 0;
  bool ended = false;
  if (!ReadByte(fd, -1, c, ended)) return {KeyPress::Kind::End, 0};
  std::string sequence(1, c);
  if (c == '\x1B') {
    if (ReadByte(fd, 100, c, ended)) {
      sequence += c;
      if (c == '[' || c == 'O') {
        const bool csi = c == '[';
        // The rest of the sequence follows at once.
        while (sequence.size() < 16 && ReadByte(fd, 100, c, ended)) {
          sequence += c;
          if (!csi) break;
          if (c == '[' && sequence.size() == 3) continue;  // the console's ESC [ [
          if (c >= 0x40 && c <= 0x7E) break;
        }
      }
    }
  }
  return DecodeKey(sequence);
}

namespace {

// What the signal handlers need: the terminal, its modes before and in raw
// mode, and the handlers that stood before ours. One RawTerminal at a time.
volatile sig_atomic_t g_fd = -1;
termios g_saved{};
termios g_raw{};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
struct sigaction g_before[std::size(kSignals)];
bool g_installed[std::size(kSignals)] = {};

sigset_t SignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

// A signal that ends or stops the process must not leave the terminal raw,
// without echo: the modes go back first. A signal that ends it is then
// raised again under the handler that stood before (the system's own, which
// ends the process as that signal would), so whoever waits for it sees the
// signal. A stop stops the process as the system's own SIGTSTP would; when
// it goes on (SIGCONT) the raw mode is set again, as the shell may have
// changed the modes meanwhile.
void OnSignal(int sig) {
  const int saved_errno = errno;
  const int fd = g_fd;
  if (sig == SIGCONT) {
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &g_raw);
    errno = saved_errno;
    return;
  }
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &g_saved);
  size_t i = 0;
  while (kSignals[i] != sig) ++i;
  struct sigaction ours {};
  ::sigaction(sig, &g_before[i], &ours);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  ::raise(sig);  // pending while this handler runs
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  // Only a stop comes back here: after SIGCONT, or at once where the
  // system drops the stop (a process group no shell controls).
  ::sigprocmask(SIG_BLOCK, &just_this, nullptr);
  ::sigaction(sig, &ours, nullptr);
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &g_raw);
  errno = saved_errno;
}

}  // namespace

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  if (::tcgetattr(fd, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The handlers are in place before the modes change, and no signal comes
  // between: none finds the terminal raw without a handler to put it back.
  const sigset_t signals = SignalSet();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &signals, &before);
  g_saved = saved_;
  g_raw = raw;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal the caller ignores (nohup's SIGHUP) stays ignored.
    g_installed[i] = ::sigaction(kSignals[i], nullptr, &g_before[i]) == 0 && g_before[i].sa_handler != SIG_IGN &&
                     ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
  ok_ = ::tcsetattr(fd, TCSAFLUSH, &raw) == 0;
  g_fd = ok_ ? fd : -1;
  if (!ok_) RemoveHandlers();
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

RawTerminal::~RawTerminal() { Restore(); }

void RawTerminal::Restore() {
  if (!ok_) return;
  const sigset_t signals = SignalSet();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &signals, &before);
  ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  g_fd = -1;
  RemoveHandlers();
  ok_ = false;
  // A signal that came meanwhile is taken now, under the handler that
  // stood before, with the terminal as it was.
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void RawTerminal::RemoveHandlers() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (g_installed[i]) ::sigaction(kSignals[i], &g_before[i], nullptr);
    g_installed[i] = false;
  }
}

}  // namespace setup
