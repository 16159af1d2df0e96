/*
 * Turns the bytes of a settings record into readable lines, and FIELD=VALUE text back into bytes.
 * Both ways run on the one table in Fields, whose rows tie a place in the record to the words for
 * its value and, where it can be set, to a parser. Describe and SetHelp list the rows in table
 * order; Assign searches them, parses the value and writes only on success, so a refused value
 * leaves the record unchanged. Progress is the exception: it fills two bytes, and Assign handles
 * it itself.
 */
#include "fields.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "hardware/device_ports.h"
#include "key_names.h"

namespace setup {

namespace {

std::string Lower(std::string_view text) {
  std::string out;
  for (char c : text) out += char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string HexPort(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%Xh", value);
  return text;
}

// Checks every character before converting, because strtoul by itself would accept leading blanks,
// a sign or a 0x prefix. Eight digits reach at most FFFFFFFF, which fits an unsigned long of 32
// bits, so the conversion cannot overflow. Leading zeros count towards the eight.
std::optional<unsigned long> Number(std::string_view text, int base, unsigned long max) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  for (char c : text)
    if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return std::nullopt;
  // The copy into a string supplies the terminating zero that strtoul needs and a string_view does
  // not promise.
  const unsigned long value = std::strtoul(std::string(text).c_str(), nullptr, base);
  if (value > max) return std::nullopt;
  return value;
}

// yes/no and their spellings; nullopt for anything else.
std::optional<bool> Flag(std::string_view text) {
  const std::string v = Lower(text);
  if (v == "yes" || v == "on" || v == "true" || v == "1") return true;
  if (v == "no" || v == "off" || v == "false" || v == "0") return false;
  return std::nullopt;
}

// The card's sixteen ports must stay clear of the PC's own devices: the
// same table the menu and the host place the card by.
constexpr unsigned kCardPorts = hw::kSoundBlasterPorts;

std::string SoundMeaning(uint8_t v) {
  if (v == formats::kSoundBlasterFast) return "Sound Blaster, 16393 Hz";
  if (v == formats::kSoundBlasterSlow) return "Sound Blaster, 8196 Hz";
  return "none: no music";
}

// Every byte gets a text, since a record read from a file may hold a value that Assign would
// refuse.
std::string VideoMeaning(uint8_t v) {
  switch (v) {
    case 0: return "Tseng Labs ET3000/ET4000, two pages";
    case 1: return "Trident, two pages";
    case 2: return "any VGA, one page";
    default: return "not supported: taken as one page";
  }
}

// One row of the table. parse is empty for rows that are only shown and for progress; calling an
// empty std::function throws, so Assign must sort these out before it gets to parse.
struct Field {
  const char* record_name;
  const char* set_name;  // nullptr: shown only
  size_t offset;
  // In bytes. Read and Write treat 2 as a low byte followed by a high byte and anything else as a
  // single byte.
  size_t width;
  std::function<std::string(uint32_t)> meaning;
  const char* choices;
  // Parses a value; error set on failure.
  std::function<std::optional<uint32_t>(std::string_view, std::string&)> parse;
};

using Parse = std::function<std::optional<uint32_t>(std::string_view, std::string&)>;

// Error texts of the parsers begin either with "takes" or with a verb that follows the value;
// Assign builds its sentence by that first word, so a new parser must keep to one of the two.
Parse FlagParse() {
  return [](std::string_view v, std::string& error) -> std::optional<uint32_t> {
    if (auto f = Flag(v)) return *f ? 1u : 0u;
    error = "takes yes or no";
    return std::nullopt;
  };
}

Parse KeyParse() {
  return [](std::string_view v, std::string& error) -> std::optional<uint32_t> {
    if (auto code = KeyCode(v)) return *code;
    error = "takes a key name (a, space, lctrl, up, f1, ...) or a scan code of 10 to 127";
    return std::nullopt;
  };
}

// Codes from 128 up are caught before the cast, so KeyName is asked only about 1 to 127.
std::string KeyMeaning(uint32_t v) {
  if (v == 0) return "none: no key";
  if (v >= 128) return "code " + std::to_string(v) + ": never pressed";
  return KeyName(uint8_t(v));
}

// A field's record name, its set name, and where the record holds it.
#define RECORD_FIELD(name, set_name) \
  #name, set_name, offsetof(SettingsRecord, name), sizeof(SettingsRecord::name)

// RECORD_FIELD fills the first four members of a row, so Field must keep its order: record name,
// set name, offset, width. The table is built at the first call and lives until the program ends,
// which lets callers hold references to its rows.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      {RECORD_FIELD(SoundDevice, "sound"), [](uint32_t v) { return SoundMeaning(uint8_t(v)); },
       "none, sb16 (Sound Blaster, 16393 Hz) or sb8 (8196 Hz); or 0, 2, 3",
       [](std::string_view v, std::string& error) -> std::optional<uint32_t> {
         const std::string l = Lower(v);
         if (l == "none" || l == "0") return 0u;
         if (l == "sb16" || l == "2") return uint32_t{formats::kSoundBlasterFast};
         if (l == "sb8" || l == "3") return uint32_t{formats::kSoundBlasterSlow};
         error = "takes none, sb16 or sb8";
         return std::nullopt;
       }},
      {RECORD_FIELD(JoystickOn, nullptr), [](uint32_t) { return std::string("set by the joystick detection at every start"); },
       "", {}},
      {RECORD_FIELD(GreyScale, "grey-scale"),
       [](uint32_t v) { return std::string(v == 1 ? "yes: pictures in grey" : "no: pictures in colour"); },
       "yes or no", FlagParse()},
      {RECORD_FIELD(MusicOff, "music-off"),
       [](uint32_t v) { return std::string(v != 0 ? "yes: the tune plays muted" : "no: the tune is heard"); },
       "yes or no", FlagParse()},
      {RECORD_FIELD(SbPort, "sb-port"), [](uint32_t v) { return "port " + HexPort(v); },
       "the card's base port in hexadecimal (220, 0x240, 260h)",
       [](std::string_view v, std::string& error) -> std::optional<uint32_t> {
         // 220, 0x220 and 220h all come down to 220. Only one of the two marks is taken off, so
         // 0x220h keeps its h and is refused by Number.
         std::string text = Lower(v);
         if (text.rfind("0x", 0) == 0) text = text.substr(2);
         else if (!text.empty() && text.back() == 'h') text.pop_back();
         auto port = Number(text, 16, hw::kLastSoundBlasterBase);
         if (!port) {
           error = "takes a hexadecimal port such as 220 (at most " + HexPort(hw::kLastSoundBlasterBase) + ")";
           return std::nullopt;
         }
         // The last port belongs to the card, hence the - 1: with sixteen ports a base of 220h
         // ends at 22Fh.
         const unsigned last = unsigned(*port) + kCardPorts - 1;
         // A null result means no device lies in the range. The text names both ranges, and a
         // device with a single port is shown without a dash.
         if (const hw::DevicePorts* d = hw::DeviceInPorts(uint16_t(*port), uint16_t(last))) {
           error = "puts the card's ports " + HexPort(unsigned(*port)) + "-" + HexPort(last) + " over the " + d->device +
                   " (" + HexPort(d->first) + (d->last != d->first ? "-" + HexPort(d->last) : "") + ")";
           return std::nullopt;
         }
         return uint32_t(*port);
       }},
      {RECORD_FIELD(SbIrq, "sb-irq"),
       [](uint32_t v) {
         if (hw::SoundBlasterIrqServed(v)) return "interrupt line " + std::to_string(v);
         return "line " + std::to_string(v) + ": not one the menu plays on (no music)";
       },
       "the card's interrupt line, 2 to 7",
       [](std::string_view v, std::string& error) -> std::optional<uint32_t> {
         auto line = Number(v, 10, 7);
         // Number checks only the upper limit, so 0 and 1 are turned away here.
         if (!line || *line < 2) {
           error = "takes a line from 2 to 7 (0 and 1 are the timer's and the keyboard's; the menu plays on no "
                   "line of the second controller)";
           return std::nullopt;
         }
         return uint32_t(*line);
       }},
      {RECORD_FIELD(VideoCard, "video"), [](uint32_t v) { return VideoMeaning(uint8_t(v)); },
       "tseng, trident or single-page; or 0, 1, 2",
       [](std::string_view v, std::string& error) -> std::optional<uint32_t> {
         const std::string l = Lower(v);
         if (l == "tseng" || l == "0") return 0u;
         if (l == "trident" || l == "1") return 1u;
         if (l == "single-page" || l == "vga" || l == "2") return 2u;
         error = "takes tseng, trident or single-page";
         return std::nullopt;
       }},
      {RECORD_FIELD(ProgressMajor, "progress"), [](uint32_t v) { return "position " + std::to_string(v) + ".x"; },
       "MAJOR.MINOR, each 0 to 255 (sets both bytes)", {}},
      {RECORD_FIELD(ProgressMinor, nullptr), [](uint32_t v) { return "position x." + std::to_string(v); }, "", {}},
      {RECORD_FIELD(KeyCodeLeft, "keys.left"), KeyMeaning, "a key", KeyParse()},
      {RECORD_FIELD(KeyCodeRight, "keys.right"), KeyMeaning, "a key", KeyParse()},
      {RECORD_FIELD(KeyCodeUp, "keys.up"), KeyMeaning, "a key", KeyParse()},
      {RECORD_FIELD(KeyCodeDown, "keys.down"), KeyMeaning, "a key", KeyParse()},
      {RECORD_FIELD(KeyCodeFire1, "keys.fire1"), KeyMeaning, "a key", KeyParse()},
      {RECORD_FIELD(KeyCodeFire2, "keys.fire2"), KeyMeaning, "a key", KeyParse()},
      {RECORD_FIELD(SlowPalette, "slow-palette"),
       [](uint32_t v) {
         return std::string(v != 0 ? "yes: the palette goes out one port write at a time"
                                   : "no: the palette goes out in one string output");
       },
       "yes or no", FlagParse()},
  };
  return fields;
}
#undef RECORD_FIELD

// Puts a two-byte value together low byte first, whatever the byte order of the machine: the bytes
// 20 02 give 220h.
uint32_t Read(const SettingsRecord& record, const Field& f) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return f.width == 2 ? uint32_t(bytes[f.offset] | bytes[f.offset + 1] << 8) : bytes[f.offset];
}

// Keeps only the low 8 or 16 bits of value, so the range must have been checked by the parser or
// by Number before.
void Write(SettingsRecord& record, size_t offset, size_t width, uint32_t value) {
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  bytes[offset] = uint8_t(value);
  if (width == 2) bytes[offset + 1] = uint8_t(value >> 8);
}

}  // namespace

std::vector<Setting> Describe(const SettingsRecord& record) {
  std::vector<Setting> out;
  for (const Field& f : Fields()) {
    const uint32_t value = Read(record, f);
    // An empty set name tells the reader of the list that the field is only shown.
    out.push_back({f.record_name, f.set_name ? f.set_name : "", f.offset, value, f.meaning(value), f.choices});
  }
  return out;
}

// For sb-port=240h the name finds the SbPort row, the parser gives 240h, and Write stores 40 and
// then 02 at the row's offset. Names match in either letter case, by set name or record name, so
// SBPORT works as well.
bool Assign(SettingsRecord& record, std::string_view assignment, std::string& error) {
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    error = "'" + std::string(assignment) + "' is not FIELD=VALUE";
    return false;
  }
  const std::string name = Lower(assignment.substr(0, equals));
  // Taken as typed, without trimming: in sound= sb16 the blank belongs to the value, and the
  // parser refuses it.
  const std::string_view value = assignment.substr(equals + 1);
  for (const Field& f : Fields()) {
    // The null test must come first, as the comparison after it reads set_name. A field that is
    // only shown therefore ends as an unknown setting, even under its record name.
    if (f.set_name == nullptr || (name != f.set_name && name != Lower(f.record_name))) continue;
    if (std::strcmp(f.set_name, "progress") == 0) {
      const size_t dot = value.find('.');
      // Both halves must parse before either is written, so 3.300 does not leave a new major
      // beside an old minor. In 3.1.2 the minor part is 1.2, which fails on its dot.
      auto major = dot == std::string_view::npos ? std::nullopt : Number(value.substr(0, dot), 10, 255);
      auto minor = dot == std::string_view::npos ? std::nullopt : Number(value.substr(dot + 1), 10, 255);
      if (!major || !minor) {
        error = "progress takes MAJOR.MINOR, each 0 to 255, not '" + std::string(value) + "'";
        return false;
      }
      Write(record, offsetof(SettingsRecord, ProgressMajor), 1, uint32_t(*major));
      Write(record, offsetof(SettingsRecord, ProgressMinor), 1, uint32_t(*minor));
      return true;
    }
    std::string why;
    auto parsed = f.parse(value, why);
    if (!parsed) {
      // Gives two shapes of sentence: "sound takes none, sb16 or sb8, not 'x'", or the value
      // first, as in "sb-port 220 puts the card's ports ...".
      error = std::string(f.set_name) + " " +
              (why.rfind("takes", 0) == 0 ? why + ", not '" + std::string(value) + "'"
                                          : std::string(value) + " " + why);
      return false;
    }
    Write(record, f.offset, f.width, *parsed);
    return true;
  }
  error = "no setting named '" + std::string(assignment.substr(0, equals)) + "'";
  return false;
}

std::string SetHelp() {
  std::string out;
  for (const Field& f : Fields()) {
    if (f.set_name == nullptr) continue;
    char line[256];
    // snprintf cuts a row at 255 characters, and its line end would be lost with the rest, so the
    // text in choices has to stay well below that.
    std::snprintf(line, sizeof line, "  %-13s %-13s %s\n", f.set_name, f.record_name, f.choices);
    out += line;
  }
  return out;
}

}  // namespace setup
