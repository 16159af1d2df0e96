// vorne-setup: the menu's settings, scores and saved games without a hex
// editor.
//
//   vorne-setup [--dir DIR] show [--json]
//   vorne-setup [--dir DIR] set FIELD=VALUE...
//   vorne-setup [--dir DIR] keys
//   vorne-setup [--dir DIR] scores
//   vorne-setup [--dir DIR] slots
//   vorne-setup [--dir DIR] reset [--yes]
//   vorne-setup [--dir DIR] delete-slot N [--yes]
//   vorne-setup [--dir DIR] clear-scores [--yes]
//
// Exit 0 success; 1 a file cannot be read or written, the keys were
// cancelled or an action was answered no (nothing written); 2 a usage error or a value the menu does not
// accept (nothing written).
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "directory_lock.h"
#include "actions.h"
#include "fields.h"
#include "files.h"
#include "key_names.h"
#include "report.h"
#include "standard_output.h"
#include "terminal_keys.h"
#include "tool_files.h"
#include "vorne_version.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

std::string Usage() {
  return "usage: vorne-setup [--dir DIR] COMMAND [ARGUMENTS...]\n"
         "       vorne-setup --help | --version\n"
         "\n"
         "  show [--json]         every setting of VORNE.CFG with its meaning, the file\n"
         "                        read, and the unused bytes (kept as they are)\n"
         "  set FIELD=VALUE...    change settings; all are checked before anything is\n"
         "                        written, and VORNE.CFG is written whole or not at all\n"
         "  keys                  set the six keys by pressing them (in a terminal;\n"
         "                        Esc cancels)\n"
         "  scores                the score table and which rows the menu shows\n"
         "  slots                 the five saved games and the settings each restores\n"
         "  reset [--yes]         the installed settings back in the player's VORNE.CFG\n"
         "  delete-slot N [--yes] delete saved game N (1 to 5)\n"
         "  clear-scores [--yes]  clear the five scores of VORNE.TOP\n"
         "                        (each asks first; --yes answers for a script)\n"
         "\n"
         "--dir DIR is the menu's directory, before or after the command (default: as\n"
         "the menu's, an install's player directory over its data, else the working\n"
         "directory).\n"
         "\n"
         "Fields for set (the record's field names are taken too):\n" +
         setup::SetHelp() +
         "Keys are named (a, space, enter, lctrl, lalt, lshift, up, left, f1, ...) or\n"
         "given as scan codes (10 to 127, or 0x1D); none leaves an action without a key.\n"
         "\n"
         "Exit status: 0 done; 1 a file cannot be read or written, keys cancelled, or\n"
         "an action answered no;\n"
         "2 a usage error or a value the menu does not accept (nothing written).\n";
}

int UsageError(const std::string& message) {
  std::cerr << "vorne-setup: " << message << "\n\n" << Usage();
  return kUsage;
}

formats::SettingsRecord AsRecord(const setup::RecordFile& file) {
  formats::SettingsRecord record;
  std::memcpy(&record, file.bytes.data(), sizeof record);
  return record;
}

// The settings as the program would read them, or nullopt (after a
// message) when a file is there that cannot be read.
std::optional<setup::RecordFile> ReadSettings(const setup::Place& place) {
  setup::RecordFile file = setup::ReadRecordFile(place, "VORNE.CFG", sizeof(formats::SettingsRecord));
  if (!file.error.empty()) {
    std::cerr << "vorne-setup: " << setup::Printable(file.path->string()) << ": " << file.error << "\n";
    return std::nullopt;
  }
  return file;
}

int Save(const setup::Place& place, const formats::SettingsRecord& record) {
  std::string error;
  if (!setup::WriteSettings(place, record, error)) {
    std::cerr << "vorne-setup: " << setup::Printable(setup::PlayersWords(error)) << "; nothing written\n";
    return kFailed;
  }
  return kOk;
}

// Warnings, not refusals: the keys are written as asked.
void WarnKeys(const formats::SettingsRecord& record) {
  for (const std::string& warning : setup::KeyWarnings(record)) std::cerr << "vorne-setup: warning: " << warning << "\n";
}

// A command line the tool refuses, with the exit code, found before any
// file is looked at: a refused command writes nothing, not even an
// install's player directory. The values of set are checked here too.
std::optional<int> Refused(const std::string& command, const std::vector<std::string>& args) {
  if (command == "show") {
    for (const std::string& a : args)
      if (a != "--json") return UsageError("show takes only --json, not '" + setup::Printable(a) + "'");
    return std::nullopt;
  }
  if (command == "set") {
    if (args.empty()) return UsageError("set needs at least one FIELD=VALUE");
    formats::SettingsRecord scratch{};
    for (const std::string& a : args) {
      std::string error;
      if (!setup::Assign(scratch, a, error)) {
        std::cerr << "vorne-setup: " << setup::Printable(error) << "; nothing written\n";
        return kUsage;
      }
    }
    return std::nullopt;
  }
  if (command == "keys" || command == "scores" || command == "slots") {
    if (!args.empty()) return UsageError(command + " takes no arguments");
    if (command == "keys" && !::isatty(STDIN_FILENO))
      return UsageError("keys needs a terminal; without one use set keys.left=KEY ...");
    return std::nullopt;
  }
  if (command == "reset" || command == "delete-slot" || command == "clear-scores") {
    bool yes = false;
    if (auto error = setup::ActionArguments(command, args, yes)) return UsageError(*error);
    return std::nullopt;
  }
  std::cerr << "vorne-setup: unknown command '" << setup::Printable(command) << "'; the commands are "
            << setup::kCommands << " (vorne-setup --help says more)\n";
  return kUsage;
}

int Show(const setup::Place& place, const std::vector<std::string>& args) {
  const bool json = !args.empty();  // only --json gets this far
  setup::RecordFile file = setup::ReadRecordFile(place, "VORNE.CFG", sizeof(formats::SettingsRecord));
  std::cout << (json ? setup::ShowJson(file) : setup::ShowText(file));
  return file.error.empty() ? kOk : kFailed;
}

int Set(const setup::Place& place, const std::vector<std::string>& args) {
  auto file = ReadSettings(place);
  if (!file) return kFailed;
  formats::SettingsRecord record = AsRecord(*file);
  for (const std::string& a : args) {
    std::string error;
    if (!setup::Assign(record, a, error)) {
      std::cerr << "vorne-setup: " << setup::Printable(error) << "; nothing written\n";
      return kUsage;
    }
  }
  // Only when the keys change: a set of the sound says nothing of them.
  if (std::memcmp(&record.KeyCodeLeft, file->bytes.data() + offsetof(formats::SettingsRecord, KeyCodeLeft), 6) != 0)
    WarnKeys(record);
  return Save(place, record);
}

int Keys(const setup::Place& place) {
  auto file = ReadSettings(place);
  if (!file) return kFailed;
  formats::SettingsRecord record = AsRecord(*file);
  if (auto refusal = setup::SettingsRefusal(place)) {
    std::cerr << "vorne-setup: " << setup::Printable(setup::PlayersWords(*refusal)) << "; nothing written\n";
    return kFailed;
  }
  struct Action {
    const char* name;
    uint8_t* code;
  };
  const Action actions[] = {
      {"left", &record.KeyCodeLeft},   {"right", &record.KeyCodeRight}, {"up", &record.KeyCodeUp},
      {"down", &record.KeyCodeDown},   {"fire 1", &record.KeyCodeFire1}, {"fire 2", &record.KeyCodeFire2},
  };
  std::cout << "Press the key for each action; Esc cancels, and nothing is written.\n"
               "A terminal sends nothing for Ctrl, Alt or Shift alone: press Ctrl or Alt\n"
               "with a letter to choose Ctrl or Alt (Shift only through set keys.NAME=lshift).\n";
  setup::RawTerminal raw(STDIN_FILENO);
  if (!raw.ok()) {
    std::cerr << "vorne-setup: the terminal cannot be put into raw mode\n";
    return kFailed;
  }
  for (const Action& a : actions) {
    std::cout << "  " << a.name << " (now " << setup::KeyName(*a.code) << "): " << std::flush;
    for (;;) {
      const setup::KeyPress press = setup::ReadKey(STDIN_FILENO);
      if (press.kind == setup::KeyPress::Kind::Cancel || press.kind == setup::KeyPress::Kind::End) {
        std::cout << "\ncancelled; nothing written\n" << std::flush;
        return kFailed;
      }
      if (press.kind == setup::KeyPress::Kind::Key) {
        *a.code = press.code;
        std::cout << setup::KeyName(press.code) << "\n" << std::flush;
        break;
      }
      // A sequence no key of the menu's keyboard makes: ask again.
      std::cout << "(that key cannot be read here; another) " << std::flush;
    }
  }
  raw.Restore();
  WarnKeys(record);
  const int status = Save(place, record);
  if (status == kOk) std::cout << "written\n";
  return status;
}

int Scores(const setup::Place& place) {
  setup::RecordFile file = setup::ReadRecordFile(place, "VORNE.TOP", sizeof(formats::ScoreRecord));
  std::cout << setup::ScoresText(file);
  return file.error.empty() ? kOk : kFailed;
}

int Slots(const setup::Place& place) {
  bool unreadable = false;
  std::cout << setup::SlotsText(place, unreadable);
  return unreadable ? kFailed : kOk;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  setup::Place place;
  // --dir DIR may stand before the command or among its arguments
  // ("vorne-setup show --dir game"); no FIELD=VALUE begins with a hyphen.
  std::optional<std::string> command;
  std::vector<std::string> rest;
  bool dir_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << Usage();
      return kOk;
    }
    if (args[i] == "--version") {
      std::cout << "vorne-setup " VORNE_VERSION "\n";
      return kOk;
    }
    if (args[i] == "--dir") {
      if (i + 1 == args.size()) return UsageError("--dir needs a directory");
      if (dir_given) return UsageError("--dir is given twice");
      dir_given = true;
      std::error_code ec;
      if (!std::filesystem::is_directory(args[i + 1], ec))
        return UsageError("--dir: " + setup::Printable(args[i + 1]) + " is not a directory");
      place = setup::Place{args[++i], std::nullopt};
    } else if (command) {
      rest.push_back(args[i]);
    } else if (args[i].rfind("-", 0) == 0) {
      return UsageError("unknown option " + setup::Printable(args[i]));
    } else {
      command = args[i];
    }
  }
  if (!command) return UsageError("no command");
  if (auto code = Refused(*command, rest)) return *code;
  if (!dir_given) {
    std::string error;
    auto installed = setup::DefaultPlace(error);
    if (!installed) {
      std::cerr << "vorne-setup: " << error << "\n";
      return kFailed;
    }
    place = *installed;
  }
  if (command == "show") return Show(place, rest);
  if (command == "set") {
    // Read, changed and written under the directory's lock, so two runs at
    // once cannot lose one's change; a menu holds it for its whole run.
    tools::DirectoryLock lock;
    if (!lock.Take(place.user, 3000)) {
      std::cerr << "vorne-setup: " << setup::Printable(place.user.string())
                << " is in use by a menu or another vorne-setup; nothing written\n";
      return kFailed;
    }
    return Set(place, rest);
  }
  if (command == "keys") return Keys(place);
  if (command == "scores") return Scores(place);
  if (command == "slots") return Slots(place);
  bool yes = false;
  setup::ActionArguments(*command, rest, yes);
  return setup::RunAction(place, *command, rest, yes);
}

}  // namespace

// What the tool printed is its report: one that never reached standard
// output is a failure.
int main(int argc, char** argv) {
  tools::IgnoreFileSizeSignal();
  return tools::ExitAfterReport("vorne-setup", Run(argc, argv));
}
