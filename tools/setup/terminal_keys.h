// Keys pressed in a terminal, as the scan codes of the PC keyboard the menu
// reads. A terminal sends characters and escape sequences, not key codes:
// a character is taken as the key that types it on a US layout (Shift
// ignored), Ctrl with a letter as Ctrl, Alt with a key as Alt, and the
// sequences of the cursor, editing and function keys as those keys. Esc on
// its own cancels.
#pragma once
#include <termios.h>

#include <cstdint>
#include <string_view>

namespace setup {

struct KeyPress {
  enum class Kind { Key, Cancel, Unknown, End } kind = Kind::Unknown;
  uint8_t code = 0;  // the scan code, for Kind::Key
};

// The key of one complete sequence from the terminal (one character, or an
// escape sequence with its ESC). A lone ESC is Cancel.
KeyPress DecodeKey(std::string_view sequence);

// Reads one key from `fd` (a terminal in raw mode): an ESC followed by
// nothing within 100 ms is Cancel; the end of input is End.
KeyPress ReadKey(int fd);

// The terminal `fd` in raw mode (no echo, no line editing, no signals from
// its keys) for the object's life. A signal that ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT from kill or a hang-up) puts the terminal's
// modes back before it ends it; SIGTSTP puts them back and stops the
// process, and SIGCONT sets raw mode again. One at a time.
class RawTerminal {
 public:
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  bool ok() const { return ok_; }
  void Restore();

 private:
  static void RemoveHandlers();

  int fd_;
  bool ok_ = false;
  termios saved_{};
};

}  // namespace setup
