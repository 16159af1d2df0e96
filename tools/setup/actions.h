// vorne-setup's actions on the player's files beyond the settings' fields:
// the installed settings back, a saved game deleted, the scores cleared.
// Each asks first in a terminal (--yes answers for scripts) and says what
// it did.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "files.h"

namespace setup {

// The commands, as a mistyped one is answered with.
inline constexpr const char* kCommands = "show, set, keys, scores, slots, reset, delete-slot, clear-scores";

// The arguments of reset, delete-slot N and clear-scores checked before any
// file is looked at: an error message, or nullopt; `yes` is set by --yes.
std::optional<std::string> ActionArguments(const std::string& command, const std::vector<std::string>& args,
                                           bool& yes);

// Runs the action; the exit code (0 done, 1 not done or refused).
int RunAction(const Place& place, const std::string& command, const std::vector<std::string>& args, bool yes);

// Warnings for the six keys of `record`: an action on a key the window
// keeps for itself (F11, F12), two actions on one key. One line each.
std::vector<std::string> KeyWarnings(const formats::SettingsRecord& record);

// A write refusal in the player's words.
std::string PlayersWords(std::string error);

}  // namespace setup
