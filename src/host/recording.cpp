/*
 * Writes a run's host events as script text framed by comments, and reads those comments back to
 * judge a replay. RunRecorder starts with the header, adds a line per event with a wait before it
 * when virtual time has moved, and digests sound as it is taken; End then gathers the result that
 * Text appends. ReadRecordingNotes recovers both ends of the text, which CompareFacts and
 * CompareEnd set against the current run. The writing and reading sides share key names and option
 * words, so they have to change together.
 */
#include "host/recording.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/files.h"
#include "hardware/pc_keys.h"
#include "host/input_script.h"
#include "host/printable.h"
#include "machine/machine.h"
#include "vorne_version.h"

namespace host {

namespace {

// Written as the first comment and looked for by the reader, which ignores every comment before
// it; changing it makes existing recordings read as plain scripts.
constexpr std::string_view kTitle = "vorne-menu recording";

// The files whose bytes decide the run: the banks, then the player's.
constexpr std::array<std::string_view, 9> kDataFiles = {"VORNE.-0", "ORDER.-0", "VORNE.CFG", "VORNE.TOP", "SLOT.1",
                                                        "SLOT.2",   "SLOT.3",   "SLOT.4",    "SLOT.5"};

// The cast to unsigned char matters because toupper is undefined for negative values, which a
// plain char above 0x7F may be.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string HexByte(uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 15]};
}

// A key as the script names it: its name in the key table where it has
// one, else its code.
std::string KeyWord(uint8_t make, bool extended) {
  // The top bit is dropped before the lookup, so 0x9C is looked up as 0x1C.
  const hw::KeyMake key{uint8_t(make & 0x7F), extended};
  for (const hw::PcKey& k : hw::kPcKeys)
    if (k.code() == key && !k.script.empty()) return std::string(k.script);
  // An extended 0x5B without a script name would be written as 0xE05B.
  return std::string("0x") + (extended ? "E0" : "") + HexByte(key.make);
}

// Thousandths as the script's joystick position: -1 to 1, up to 3 places.
std::string AxisWord(int thousandths) {
  // Clamping first also keeps std::abs within range for extreme values.
  int value = std::clamp(thousandths, -1000, 1000);
  std::string sign = value < 0 ? "-" : "";
  value = std::abs(value);
  // Adding 1000 and cutting the leading 1 keeps the zeros after the point: -250 gives "1250", then
  // "250", then "25", and the result is -0.25. A value of 50 gives "050" and so 0.05, and 1000
  // loses its whole fraction and becomes 1.
  std::string fraction = std::to_string(1000 + value % 1000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return sign + std::to_string(value / 1000) + (fraction.empty() ? "" : "." + fraction);
}

// Has no 0x prefix, so 0x220 is written as 220; ReadOptions parses the port in base 16 to match.
std::string PortHex(uint16_t port) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", unsigned(port));
  return text;
}

std::string SoundCardWords(bool present, uint16_t port, uint8_t irq) {
  if (!present) return "--no-sb";
  return "--sb-port " + PortHex(port) + " --sb-irq " + std::to_string(irq);
}

std::string CardPlace(const RunFacts& f) {
  return PortHex(f.sb_port) + "h, IRQ " + std::to_string(f.sb_irq);
}

// The heap size is written every time, while the joystick and mouse appear only when they depart
// from a machine with a mouse and no joystick. ReadOptions relies on the same defaults for words
// that are absent.
std::string OptionsText(const RunFacts& f) {
  std::string text = "--heap-kb " + std::to_string(f.heap_kb) + " " + SoundCardWords(f.sound_card, f.sb_port, f.sb_irq);
  if (f.joystick) text += " --joystick";
  if (!f.mouse) text += " --no-mouse";
  return text;
}

// The options line back; false where it is not one this program writes.
bool ReadOptions(std::string_view text, RunFacts& f) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  // Card and mouse count as present unless a --no- word says otherwise; the joystick keeps the
  // false that RunFacts starts with.
  f.sound_card = true;
  f.mouse = true;
  bool heap = false, port = false, irq = false;
  for (size_t w = 0; w < words.size(); ++w) {
    // Reads the word after the option and moves w onto it. If the conversion or range check fails
    // after that move, w rests on a value of at most 5 characters, which is shorter than every
    // option name, so the remaining comparisons fail and the line is refused.
    auto number = [&](int base, unsigned long max, unsigned long& out) {
      if (w + 1 >= words.size() || words[w + 1].empty() || words[w + 1].size() > 5) return false;
      size_t used = 0;
      try {
        out = std::stoul(words[++w], &used, base);
      } catch (...) {
        return false;
      }
      // Comparing `used` with the length refuses trailing characters such as "12x", and the digit
      // test refuses the leading sign that stoul would accept, as in "-1".
      return used == words[w].size() && std::isxdigit(static_cast<unsigned char>(words[w][0])) && out <= max;
    };
    unsigned long n = 0;
    if (words[w] == "--heap-kb" && number(10, 576, n)) {
      f.heap_kb = uint32_t(n);
      heap = true;
    } else if (words[w] == "--sb-port" && number(16, 0xFFFF, n)) {
      f.sb_port = uint16_t(n);
      port = true;
    } else if (words[w] == "--sb-irq" && number(10, 15, n)) {
      f.sb_irq = uint8_t(n);
      irq = true;
    } else if (words[w] == "--no-sb") {
      f.sound_card = false;
    } else if (words[w] == "--joystick") {
      f.joystick = true;
    } else if (words[w] == "--no-mouse") {
      f.mouse = false;
    } else {
      return false;
    }
  }
  // The heap is required. A card needs both its port and its IRQ, and --no-sb allows neither,
  // which are the two forms SoundCardWords writes.
  return heap && (f.sound_card ? port && irq : !port && !irq);
}

// The size goes into the digest ahead of the pixels, so the same bytes shown as 320x200 and as
// 200x320 give different digests.
std::string FrameWords(const machine::DisplayedFrame& frame) {
  Fnv64 digest;
  digest.Add(std::to_string(frame.width) + "x" + std::to_string(frame.height));
  digest.Add(frame.rgb);
  return std::to_string(frame.width) + "x" + std::to_string(frame.height) + ", " + Hex64(digest.value());
}

// A carriage return is removed from the end, so a recording saved with CRLF line ends reads the
// same.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Goes from the top byte down and always gives 16 digits, so 1 becomes fifteen zeros and a 1. The
// fixed width and lower case matter because digests are compared as text.
std::string Hex64(uint64_t value) {
  std::string text;
  for (int shift = 56; shift >= 0; shift -= 8) text += HexByte(uint8_t(value >> shift));
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

uint64_t DataSetDigest(const machine::Options& options) {
  // A file is found as the DOS layer finds it: its name in any letter case
  // in the current directory, else beneath it in the installed data.
  auto find = [](const std::filesystem::path& dir, std::string_view name) -> std::optional<std::filesystem::path> {
    // With an error code given, a directory that cannot be opened yields no entries instead of
    // throwing.
    std::error_code ec;
    if (dir.empty()) return std::nullopt;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (Upper(entry.path().filename().string()) == name && entry.is_regular_file(ec)) return entry.path();
    return std::nullopt;
  };
  Fnv64 digest;
  for (std::string_view name : kDataFiles) {
    // The names, their order and the separators are all part of the digest, so changing kDataFiles
    // makes the digests in existing recordings differ from new ones.
    digest.Add(name);
    digest.Add(std::string_view("\0", 1));
    auto path = find(options.dir, name);
    if (!path) path = find(options.data_dir, name);
    std::string bytes;
    std::ifstream in;
    if (path) in.open(*path, std::ios::binary);
    if (!in) {
      digest.Add("missing");
      continue;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The length in front marks where the contents end, so bytes moved from the end of one file to
    // the start of the next change what is hashed.
    digest.Add(std::to_string(bytes.size()) + ":");
    digest.Add(bytes);
  }
  return digest.value();
}

RunFacts FactsOf(const machine::Options& options) {
  RunFacts f;
  f.version = VORNE_VERSION;
  f.heap_kb = options.heap_kb;
  f.sound_card = options.sound_blaster;
  f.sb_port = options.sb_port;
  f.sb_irq = options.sb_irq;
  f.joystick = options.joystick;
  f.mouse = options.mouse;
  // The tail DOS hands the program, without the blank it begins with.
  f.arguments = PrintableScreenLine(Trim(machine::CommandTail(options.arguments)));
  // Reads the files at this moment, so the facts have to be taken before the run can write to any
  // of them.
  f.data_set = Hex64(DataSetDigest(options));
  return f;
}

// Makes one pass over the lines, looking only at comments and passing over unknown keys. A
// repeated key overwrites the earlier value, except "end check", which adds a finding each time.
// The found flags decide at the end whether each half is complete enough to hand out.
RecordingNotes ReadRecordingNotes(std::string_view text) {
  RecordingNotes notes;
  RunFacts facts;
  RunEnd end;
  bool recording = false, options = false, data = false, ended = false, exit_code = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t stop = text.find('\n', pos);
    std::string_view line = text.substr(pos, stop == std::string_view::npos ? std::string_view::npos : stop - pos);
    // A last line without a newline moves pos to the end of the text, which stops the loop.
    pos = stop == std::string_view::npos ? text.size() : stop + 1;
    line = Trim(line);
    if (line.empty() || line[0] != '#') continue;
    line = Trim(line.substr(1));
    if (line == kTitle) {
      recording = true;
      continue;
    }
    // Splits at the first colon, so a value may hold colons of its own.
    size_t colon = line.find(':');
    if (!recording || colon == std::string_view::npos) continue;
    std::string_view key = line.substr(0, colon);
    std::string_view value = Trim(line.substr(colon + 1));
    if (key == "version") {
      facts.version = value;
    } else if (key == "options") {
      options = ReadOptions(value, facts);
    } else if (key == "arguments") {
      facts.arguments = value;
    } else if (key == "data set") {
      facts.data_set = value;
      data = true;
    } else if (key == "end") {
      // Takes the number before the blank, "31.5" from "31.5 seconds"; without a blank the whole
      // value is tried.
      std::string_view seconds = value.substr(0, value.find(' '));
      if (auto ns = ParseDecimalSeconds(seconds)) {
        end.at_ns = *ns;
        ended = true;
      }
    } else if (key == "exit code" && !value.empty() && value.size() <= 3 &&
               std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      // The condition above lets through one to three decimal digits, so stoi can neither fail nor
      // overflow.
      end.exit_code = std::stoi(std::string(value));
      exit_code = true;
    } else if (key == "sound") {
      end.sound = value;
    } else if (key == "screen") {
      end.screen = value;
    } else if (key == "end check") {
      end.end_check.emplace_back(value);
    }
  }
  // A missing version or arguments line does not discard the facts; it leaves an empty string,
  // which CompareFacts then reports if this run's differs.
  if (recording && options && data) notes.facts = facts;
  if (recording && ended && exit_code && !end.sound.empty() && !end.screen.empty()) notes.end = end;
  return notes;
}

std::vector<std::string> CompareFacts(const RecordingNotes& notes, const RunFacts& here, uint64_t time_limit_ns) {
  std::vector<std::string> warnings;
  if (!notes.facts) return warnings;
  // Strings from the recording come out of a file, so they are escaped before they go into a
  // warning.
  const RunFacts& there = *notes.facts;
  if (there.version != here.version)
    warnings.push_back("the recording was made by vorne-menu " + PrintableScreenLine(there.version) + ", this is " +
                       here.version + ": the run may differ");
  if (there.data_set != here.data_set)
    warnings.push_back("the recording was made on another data set (" + PrintableScreenLine(there.data_set) +
                       ", here " + here.data_set + "): the run may differ");
  if (there.heap_kb != here.heap_kb)
    warnings.push_back("the recording's heap was " + std::to_string(there.heap_kb) + " KB, this run's " +
                       std::to_string(here.heap_kb) + ": give --heap-kb " + std::to_string(there.heap_kb));
  // Port and IRQ are compared only when both runs have a card. If the recording had one and this
  // run has none, the advice also says to leave out --no-sb.
  if (!there.sound_card && here.sound_card)
    warnings.push_back("the recording had no sound card: give --no-sb");
  else if (there.sound_card && (!here.sound_card || there.sb_port != here.sb_port || there.sb_irq != here.sb_irq))
    warnings.push_back("the recording's sound card was at " + CardPlace(there) + ", this run's " +
                       (here.sound_card ? "at " + CardPlace(here) : "none") +
                       ": give " + SoundCardWords(true, there.sb_port, there.sb_irq) +
                       (here.sound_card ? "" : " without --no-sb"));
  if (there.joystick != here.joystick)
    warnings.push_back(there.joystick ? "the recording had a joystick from the start: give --joystick"
                                      : "the recording had no joystick at the start: leave out --joystick (and any "
                                        "gamepad in the window)");
  if (there.mouse != here.mouse)
    warnings.push_back(there.mouse ? "the recording had a mouse: leave out --no-mouse"
                                   : "the recording had no mouse: give --no-mouse");
  if (there.arguments != here.arguments)
    warnings.push_back("the recording ran the program as '" + PrintableScreenLine(there.arguments) + "', this run as '" +
                       here.arguments + "': give the same program arguments");
  if (notes.end && notes.end->exit_code == kTimeLimit && notes.end->at_ns != time_limit_ns) {
    // The recorded run was stopped by its bound, which a replay must have too.
    warnings.push_back("the recording was stopped by its bound of " + VirtualSecondsText(notes.end->at_ns) +
                       " virtual seconds: give --max-seconds " + VirtualSecondsText(notes.end->at_ns));
  } else if (notes.end && notes.end->at_ns > time_limit_ns) {
    // Rounds down and adds one, so the suggested bound lies past the end: 31.5 seconds gives 32,
    // and exactly 31 also gives 32.
    uint64_t seconds = notes.end->at_ns / 1'000'000'000 + 1;
    warnings.push_back("the recording runs " + VirtualSecondsText(notes.end->at_ns) +
                       " virtual seconds, past this run's bound of " + VirtualSecondsText(time_limit_ns) +
                       ": give --max-seconds " + std::to_string(seconds));
  }
  return warnings;
}

// Without recording the text stays empty and Line does nothing, but the sound is still digested,
// so End can serve a replay's comparison.
RunRecorder::RunRecorder(const RunFacts& facts, bool record) : record_(record) {
  if (!record_) return;
  text_ = "# " + std::string(kTitle) + "\n";
  text_ += "# version: " + facts.version + "\n";
  text_ += "# options: " + OptionsText(facts) + "\n";
  // FactsOf has already escaped the arguments, so a control character such as a newline cannot end
  // this comment early and turn the rest into a script line.
  text_ += "# arguments: " + facts.arguments + "\n";
  text_ += "# data set: " + facts.data_set + "\n";
}

// Waits are differences from the last written time, starting at virtual time 0. Events at 2, 2 and
// 5 seconds give a wait of 2, two event lines, a wait of 3 and the third event.
void RunRecorder::Line(const machine::Machine& m, const std::string& line) {
  if (!record_) return;
  uint64_t now = m.now_ns();
  if (now > clock_ns_) {
    text_ += "wait " + VirtualSecondsText(now - clock_ns_) + "\n";
    clock_ns_ = now;
  }
  text_ += line + "\n";
}

// Translates each event into the script's words at the machine's current time. The words have to
// stay those the script reader accepts, or the recording will not replay.
void RunRecorder::Input(const machine::Machine& m, const machine::HostEvent& e) {
  using Kind = machine::HostEvent::Kind;
  auto state = [](bool on) { return on ? " down" : " up"; };
  switch (e.kind) {
    case Kind::Press: Line(m, "press " + KeyWord(e.make, e.extended)); break;
    case Kind::Release: Line(m, "release " + KeyWord(e.make, e.extended)); break;
    case Kind::KeyBytes: {
      // The script takes at most 8 a line; a host sends one or two.
      for (size_t i = 0; i < e.bytes.size(); i += 8) {
        std::string part = "bytes";
        for (size_t j = i; j < std::min(e.bytes.size(), i + 8); ++j) part += " 0x" + HexByte(e.bytes[j]);
        Line(m, part);
      }
      break;
    }
    case Kind::KeyRepeat: Line(m, e.on ? "repeat on" : "repeat off"); break;
    case Kind::StickAttached: Line(m, e.on ? "joy plugged" : "joy unplugged"); break;
    case Kind::Stick: Line(m, "joy " + AxisWord(e.x) + " " + AxisWord(e.y)); break;
    case Kind::StickButton: Line(m, "button " + std::to_string(e.button) + state(e.on)); break;
    case Kind::Mouse: Line(m, "mouse " + std::to_string(e.x) + " " + std::to_string(e.y)); break;
    case Kind::MouseButton: Line(m, "mouse button " + std::to_string(e.button) + state(e.on)); break;
  }
}

// The digest runs on from call to call, so the sizes of the pieces in which sound is taken do not
// affect the result.
void RunRecorder::SoundTaken(std::span<const uint8_t> bytes) {
  sound_.Add(bytes);
  sound_bytes_ += bytes.size();
}

void RunRecorder::Closed(const machine::Machine& m) { Line(m, "close"); }

RunEnd RunRecorder::End(machine::Machine& m, int exit_code, const std::vector<std::string>& report) {
  // Has to come before the digest and byte count are read, because the remaining sound reaches
  // them through SoundTaken.
  m.host().TakeSound();
  RunEnd end;
  end.at_ns = m.now_ns();
  end.exit_code = exit_code;
  end.sound = std::to_string(sound_bytes_) + " bytes, " + Hex64(sound_.value());
  end.screen = FrameWords(m.host().Frame());
  // Must match the prefix RunProgramToEnd puts before each finding. Other report lines, such as
  // the time bound message, are left out of the recorded end.
  constexpr std::string_view kFinding = "end-check: ";
  for (const auto& line : report)
    if (line.rfind(kFinding, 0) == 0) end.end_check.push_back(PrintableScreenLine(line.substr(kFinding.size())));
  // Gives a run without findings one entry, so two such runs compare equal in CompareEnd.
  if (end.end_check.empty()) end.end_check.push_back("clean");
  return end;
}

// Works on a copy, so the recorder's own text stays without an ending and the call can be
// repeated.
std::string RunRecorder::Text(const RunEnd& end) const {
  std::string text = text_;
  text += "# end: " + VirtualSecondsText(end.at_ns) + " seconds\n";
  text += "# exit code: " + std::to_string(end.exit_code) + "\n";
  text += "# sound: " + end.sound + "\n";
  text += "# screen: " + end.screen + "\n";
  for (const auto& line : end.end_check) text += "# end check: " + line + "\n";
  return text;
}

bool WriteRecording(const std::string& path, const std::string& text, std::string& error) {
  return files::WriteWhole(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                           files::WriteRules{}, error);
}

// Rebuilds what is held by going through the script's events up to now, then releases what
// remains. Keys are kept in a list without duplicates, so a key pressed twice is released once.
void ReleaseReplayed(machine::Machine& m, const std::vector<ScriptEvent>& events) {
  std::vector<ScriptKey> keys;
  // Buttons are numbered 1 and 2 and index these arrays directly; entry 0 is not used by the
  // release loop.
  bool stick[3] = {}, mouse[3] = {};
  using Kind = ScriptEvent::Kind;
  for (const ScriptEvent& e : events) {
    // Stops at the first later event, so the events must be in time order; one due exactly now
    // still counts.
    if (e.at_ns > m.now_ns()) break;
    auto held = std::find(keys.begin(), keys.end(), e.key);
    if (e.kind == Kind::Press && held == keys.end()) keys.push_back(e.key);
    if (e.kind == Kind::Release && held != keys.end()) keys.erase(held);
    if (e.kind == Kind::Button) stick[e.button] = e.down;
    if (e.kind == Kind::MouseButton) mouse[e.button] = e.down;
  }
  for (const ScriptKey& key : keys) m.host().ReleaseKey(key.make, key.extended);
  for (int button = 1; button <= 2; ++button) {
    // The stick may have been unplugged while its button was down, in which case its button is
    // left alone.
    if (stick[button] && m.host().stick_attached()) m.host().SetStickButton(button, false);
    if (mouse[button]) m.host().SetMouseButton(button, false);
  }
}

// Compares exit code, sound, screen and end check, but not the end time. Recorded strings are
// escaped for printing because they come from a file, while the replayed ones were built by End.
std::string CompareEnd(const RunEnd& recorded, const RunEnd& replayed) {
  std::vector<std::string> differences;
  if (recorded.exit_code != replayed.exit_code)
    differences.push_back("exit code " + std::to_string(replayed.exit_code) + ", recorded " +
                          std::to_string(recorded.exit_code));
  if (recorded.sound != replayed.sound)
    differences.push_back("sound " + replayed.sound + ", recorded " + PrintableScreenLine(recorded.sound));
  if (recorded.screen != replayed.screen)
    differences.push_back("end screen " + replayed.screen + ", recorded " + PrintableScreenLine(recorded.screen));
  if (recorded.end_check != replayed.end_check) differences.push_back("the end check's findings differ");
  if (differences.empty())
    return "the replay matched its recording: exit code " + std::to_string(replayed.exit_code) +
           ", the sound and the end screen";
  std::string text = "warning: the replay differs from its recording: ";
  for (size_t i = 0; i < differences.size(); ++i) text += (i ? "; " : "") + differences[i];
  return text;
}

}  // namespace host
