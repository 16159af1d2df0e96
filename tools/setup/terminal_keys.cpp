#include "terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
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

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  if (::tcgetattr(fd, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ok_ = ::tcsetattr(fd, TCSAFLUSH, &raw) == 0;
}

RawTerminal::~RawTerminal() { Restore(); }

void RawTerminal::Restore() {
  if (ok_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  ok_ = false;
}

}  // namespace setup
