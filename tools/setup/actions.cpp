/*
 * Carries out the commands that change the player's files as a whole: reset, delete-slot and
 * clear-scores. ActionArguments must check the words first and gives the yes that RunAction then
 * takes with the same words. Each action finds its files, asks through Confirm and only then
 * writes, so a refusal leaves everything as it was. The installed data is only read; changes go to
 * the player's directory. KeyWarnings and PlayersWords only make texts and touch no file.
 */
#include "actions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "key_names.h"
#include "report.h"
#include "tool_files.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr uint8_t kF11 = 87, kF12 = 88;

// Asks `question` on the terminal; true for y or yes.
bool Confirm(const std::string& question, bool yes) {
  if (yes) return true;
  std::cout << question << " [y/N] " << std::flush;
  std::string answer;
  // End of input counts as an empty answer, and so as no.
  if (!std::getline(std::cin, answer)) answer.clear();
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
  for (char& c : answer) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (answer == "y" || answer == "yes") return true;
  std::cout << "nothing done\n";
  return false;
}

tools::WriteRules ProgramRules() {
  tools::WriteRules rules;
  rules.refuse_read_only = true;
  rules.refuse_link = true;
  rules.in_place_fallback = true;
  return rules;
}

// Writes `bytes` as the DOS name `name` in the player's directory, keeping
// the letter case of a file already there.
bool WritePlayers(const Place& place, const std::string& name, std::span<const uint8_t> bytes, std::string& error) {
  std::error_code ec;
  // The directory is made only when there is installed data beside it. Without that, a missing
  // directory makes the open below fail and is reported. The result of create_directories is not
  // looked at here, since the open shows it as well.
  if (!fs::is_directory(place.user, ec) && place.data) fs::create_directories(place.user, ec);
  const auto existing = FindFile(place.user, name);
  const std::string file = existing ? existing->filename().string() : name;
  const int dir_fd = ::open(place.user.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    error = place.user.string() + ": " + std::strerror(errno);
    return false;
  }
  // On failure error holds only the reason; the path is put before it below, so callers print the
  // text without naming the file again.
  const bool written = tools::WriteWholeAt(dir_fd, file, bytes, ProgramRules(), error);
  ::close(dir_fd);
  if (!written) error = PlayersWords((place.user / file).string() + ": " + error);
  return written;
}

// The installed file is found and read before the question is asked, so the player is never asked
// about settings that cannot be put back.
int Reset(const Place& place, bool yes) {
  const std::optional<fs::path> installed = place.data ? FindFile(*place.data, "VORNE.CFG") : std::nullopt;
  if (!installed) {
    std::cerr << "vorne-setup: reset: there are no installed settings to go back to"
              << (place.data ? " (the installed data has no VORNE.CFG)" : " (this is no install's player directory)")
              << "\n";
    return kFailed;
  }
  // Naming the data directory as the player's, with nothing behind it, makes the read take the
  // installed VORNE.CFG and not the player's own copy.
  const Place only_installed{*place.data, std::nullopt};
  RecordFile file = ReadRecordFile(only_installed, "VORNE.CFG", sizeof(formats::SettingsRecord));
  if (!file.error.empty()) {
    std::cerr << "vorne-setup: " << Printable(installed->string()) << ": " << file.error << "; nothing written\n";
    return kFailed;
  }
  if (!Confirm("Put the installed settings (" + Printable(installed->string()) + ") back in " +
                   Printable((place.user / "VORNE.CFG").string()) + "?",
               yes))
    return kFailed;
  formats::SettingsRecord record;
  // The copy needs a full record in file.bytes; the size asked of ReadRecordFile and the error
  // test above stand for that, so neither may be dropped.
  std::memcpy(&record, file.bytes.data(), sizeof record);
  std::string error;
  if (!WriteSettings(place, record, error)) {
    std::cerr << "vorne-setup: " << Printable(PlayersWords(error)) << "; nothing written\n";
    return kFailed;
  }
  std::cout << "the installed settings are back in " << Printable((place.user / "VORNE.CFG").string()) << "\n";
  return kOk;
}

// Three cases: with no file in either place nothing is done and the result is success; with an
// installed slot an empty file is written, whether or not the player has one too; with only the
// player's file that file is unlinked. The last step may dereference own because the other two
// cases have returned by then.
int DeleteSlot(const Place& place, int n, bool yes) {
  const std::string name = "slot." + std::to_string(n);
  const std::optional<fs::path> own = FindFile(place.user, name);
  const std::optional<fs::path> installed = place.data ? FindFile(*place.data, name) : std::nullopt;
  if (!own && !installed) {
    std::cout << "saved game " << n << " is empty already; nothing done\n";
    return kOk;
  }
  // When only the installed slot exists, the question names a path in the player's directory, as
  // the installed file itself stays.
  const fs::path shown = own ? *own : place.user / name;
  if (!Confirm("Delete saved game " + std::to_string(n) + " (" + Printable(shown.string()) + ")?", yes)) return kFailed;
  std::string error;
  if (installed) {
    // An installed slot would come back at the next start: an empty file
    // of its name hides it, and the saved-games screen lists it as empty.
    if (!WritePlayers(place, installed->filename().string(), {}, error)) {
      std::cerr << "vorne-setup: " << Printable(error) << "; nothing deleted\n";
      return kFailed;
    }
    std::cout << "saved game " << n << " deleted: " << Printable((place.user / installed->filename()).string())
              << " is empty, hiding the installed one\n";
    return kOk;
  }
  // Only the link itself goes, never a file elsewhere.
  if (::unlink(own->c_str()) != 0) {
    std::cerr << "vorne-setup: " << Printable(own->string()) << ": " << std::strerror(errno) << "; nothing deleted\n";
    return kFailed;
  }
  std::cout << "saved game " << n << " deleted (" << Printable(own->string()) << ")\n";
  return kOk;
}

// Writes a full-size record of zeros without looking whether there are scores to clear, so a
// player without a VORNE.TOP gets one.
int ClearScores(const Place& place, bool yes) {
  // Found here only for the messages; WritePlayers looks the name up again for itself.
  const fs::path shown = FindFile(place.user, "VORNE.TOP").value_or(place.user / "VORNE.TOP");
  if (!Confirm("Clear the five scores (" + Printable(shown.string()) + ")?", yes)) return kFailed;
  // Every row empty: no name, whose check is 0, score 0, position 0.0.
  const std::vector<uint8_t> cleared(sizeof(formats::ScoreRecord), 0);
  std::string error;
  if (!WritePlayers(place, "VORNE.TOP", cleared, error)) {
    std::cerr << "vorne-setup: " << Printable(error) << "; nothing written\n";
    return kFailed;
  }
  std::cout << "the five scores are cleared (" << Printable(shown.string()) << ")\n";
  return kOk;
}

}  // namespace

// For delete-slot the words 3 --yes pass in either order, while 3 4 is refused at the 4, because
// one number has been counted already.
std::optional<std::string> ActionArguments(const std::string& command, const std::vector<std::string>& args,
                                           bool& yes) {
  yes = false;
  size_t numbers = 0;
  for (const std::string& a : args) {
    if (a == "--yes" || a == "-y") {
      yes = true;
    } else if (command == "delete-slot" && numbers == 0 && a.size() == 1 && a[0] >= '1' && a[0] <= '5') {
      ++numbers;
    } else {
      return command + (command == "delete-slot" ? " takes a saved game's number, 1 to 5, and --yes, not '"
                                                 : " takes only --yes, not '") +
             Printable(a) + "'";
    }
  }
  if (command == "delete-slot" && numbers == 0) return "delete-slot needs the saved game's number, 1 to 5";
  // Tested last, so a wrong word is reported before a missing terminal.
  if (!yes && !::isatty(STDIN_FILENO))
    return command + " asks first, and needs a terminal for that; give --yes to run it without one";
  return std::nullopt;
}

// Relies on words that ActionArguments has passed: any command other than the first two is taken
// as delete-slot, and n would stay 0 without a number among the words.
int RunAction(const Place& place, const std::string& command, const std::vector<std::string>& args, bool yes) {
  if (command == "reset") return Reset(place, yes);
  if (command == "clear-scores") return ClearScores(place, yes);
  int n = 0;
  for (const std::string& a : args)
    if (a.size() == 1 && a[0] >= '1' && a[0] <= '5') n = a[0] - '0';
  return DeleteSlot(place, n, yes);
}

std::vector<std::string> KeyWarnings(const formats::SettingsRecord& record) {
  const std::pair<const char*, uint8_t> keys[] = {
      {"keys.left", record.KeyCodeLeft}, {"keys.right", record.KeyCodeRight}, {"keys.up", record.KeyCodeUp},
      {"keys.down", record.KeyCodeDown}, {"keys.fire1", record.KeyCodeFire1}, {"keys.fire2", record.KeyCodeFire2},
  };
  std::vector<std::string> warnings;
  for (size_t i = 0; i < std::size(keys); ++i) {
    const uint8_t code = keys[i].second;
    if (code == kF11 || code == kF12)
      warnings.push_back(std::string(keys[i].first) + "=" + KeyName(code) + ": the window keeps " + KeyName(code) +
                         (code == kF11 ? " (full screen)" : " (screenshot)") +
                         " for itself, so the action has no key there");
    // 0 means no key, so two actions without one do not clash.
    if (code == 0) continue;
    // Looking only at earlier keys reports each pair once. If left, up and fire1 share a code, the
    // lines are left and up, left and fire1, up and fire1.
    for (size_t j = 0; j < i; ++j)
      if (keys[j].second == code)
        warnings.push_back(std::string(keys[j].first) + " and " + keys[i].first + " are both " + KeyName(code) +
                           ": that key does both");
  }
  return warnings;
}

// Looks for the phrase anywhere in the message and changes its first occurrence; a message without
// it comes back as it was.
std::string PlayersWords(std::string error) {
  const std::string is = "is read-only";
  const size_t at = error.find(is);
  if (at != std::string::npos) error.replace(at, is.size(), "read-only: change the file's permissions (chmod u+w)");
  return error;
}

}  // namespace setup
