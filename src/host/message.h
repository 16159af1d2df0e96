// vorne-menu --message TEXT: a text for the player, shown on the PC's text
// screen in the window until a key, a click, a pad button or the window's
// close; headless, the text is printed. A launcher says with it what the
// menu cannot (that no game is set, that a terminal is missing) where the
// player looks, with no terminal of its own.
#pragma once
#include <string>
#include <vector>

#include "host/host.h"
#include "host/window.h"

namespace host {

// The text as rows of the 80 x 25 text screen: each line of the text
// wrapped at word boundaries to at most 78 columns, each row after the
// line's leading blanks (a word longer than a row is cut), the block centred, with room for the prompt on the last row;
// what does not fit is left off. Bytes outside 20h..7Eh are shown as '?'.
std::vector<std::string> MessageRows(const std::string& text);

// Shows options.message and returns 0 once the player has seen it; 64 when
// no window can be opened (the reason on standard error).
int ShowMessage(const HostOptions& options);
// The window's part; -1 when this build has no window host.
int ShowMessageWindow(const HostOptions& options, const WindowHooks& hooks);

}  // namespace host
