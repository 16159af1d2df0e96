// What vorne-setup shows: the settings (as text or JSON), the score table and
// the saved games, each as the menu will use or show it.
#pragma once
#include <string>

#include "files.h"

namespace setup {

std::string ShowText(const RecordFile& settings);
std::string ShowJson(const RecordFile& settings);
std::string ScoresText(const RecordFile& scores);
// The five slot files (slot.1 .. slot.5) of `place`; `unreadable` is set
// when a slot file is there but cannot be read (it is listed as empty, as
// the screen lists it).
std::string SlotsText(const Place& place, bool& unreadable);

// Bytes as the terminal may see them: 21h..7Eh as they are, the rest \xNN.
std::string Printable(std::string_view bytes);

}  // namespace setup
