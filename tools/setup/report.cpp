/*
 * Turns the raw bytes of settings, score and slot files into report strings that the caller gets
 * whole; nothing here prints. The settings and score functions take a RecordFile that is already
 * read, copy its bytes into a fixed-layout record and format the fields, while SlotsText reads its
 * five files itself and runs ScrambleSlot on each full one before the copy. Those copies take the
 * full record size, so `bytes` must be that long even when the file was absent or short. Paths and
 * stored names pass through Printable in the text reports, and strings go through Json in the JSON
 * one.
 */
#include "report.h"

#include <cstdio>
#include <cstring>

#include "fields.h"
#include "key_names.h"

namespace setup {

namespace {

std::string HexBytes(const uint8_t* bytes, size_t length) {
  std::string out;
  // Two digits and the terminating zero. The bytes 0Ah FFh give "0AFF", with no separator.
  char two[3];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    out += two;
  }
  return out;
}

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is
// none (a stray byte, a sequence cut short, an overlong form or a surrogate).
size_t Utf8Length(std::string_view text) {
  // `text` must not be empty, as b(0) is read before any size check; Json calls this only while a
  // byte is left.
  const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const size_t length = b(0) >= 0xF0 && b(0) <= 0xF4 ? 4 : b(0) >= 0xE0 ? 3 : b(0) >= 0xC2 && b(0) < 0xE0 ? 2 : 0;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  // The second byte settles these: E0h with less than A0h would encode a value that fits in two
  // bytes, and EDh with A0h or more gives a surrogate (D800h to DFFFh).
  if (length == 3 && ((b(0) == 0xE0 && b(1) < 0xA0) || (b(0) == 0xED && b(1) >= 0xA0))) return 0;
  // F0h with less than 90h is overlong in the same way; F4h with 90h or more lies past 10FFFFh,
  // the last code point.
  if (length == 4 && ((b(0) == 0xF0 && b(1) < 0x90) || (b(0) == 0xF4 && b(1) >= 0x90))) return 0;
  return length;
}

// A JSON string. Text in UTF-8 (a path, say) goes out as it is, so a JSON
// reader gets the same characters back; a byte that is no UTF-8 comes out
// as the code point of its value.
std::string Json(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else if (const size_t length = b >= 0x80 ? Utf8Length(text.substr(i)) : 0; length != 0) {
      out += text.substr(i, length);
      // The whole sequence is consumed here, so `continue` has to skip the ++i below.
      i += length;
      continue;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", b);
      out += escape;
    }
    ++i;
  }
  return out + "\"";
}

// The heading of a text report. The cases run from no path, through a failed read, to a short file
// and a full one, and the first that fits decides the wording.
std::string FileLine(const RecordFile& file, const char* name) {
  if (!file.path) return std::string(name) + ": none; every byte reads as 0\n";
  std::string line = std::string(name) + ": " + Printable(file.path->string());
  if (!file.error.empty()) return line + ": " + file.error + "; every byte reads as 0\n";
  if (file.read < file.bytes.size())
    return line + " (" + std::to_string(file.read) + " of " + std::to_string(file.bytes.size()) +
           " bytes; the rest reads as 0)\n";
  return line + " (" + std::to_string(file.bytes.size()) + " bytes)\n";
}

formats::SettingsRecord AsSettings(const uint8_t* bytes) {
  formats::SettingsRecord record;
  // Copying avoids reading the record through a pointer that may not be aligned for it.
  std::memcpy(&record, bytes, sizeof record);
  return record;
}

// How the high-score screen draws a text: upper-cased, only letters, digits,
// spaces and dots.
std::string Drawn(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Raising the case comes before the filter, which knows capitals only: "Al-2" is drawn as
    // "AL2".
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.') out += c;
  }
  return out;
}

std::string Padded(int32_t value, size_t width) {
  // The width is a minimum: 1234 at width 7 gives 0001234, and a longer number is not cut.
  std::string text = std::to_string(value);
  while (text.size() < width) text = "0" + text;
  return text;
}

// The settings a slot restores, in one line.
std::string SettingsSummary(const formats::SettingsRecord& record) {
  std::string out;
  for (const Setting& s : Describe(record)) {
    // Progress is left out because SlotsText prints it beside the slot's name.
    if (s.set_name.empty() || s.set_name == "progress") continue;
    if (!out.empty()) out += ", ";
    // The meaning is the default; the tests below replace it for fields that get a shorter form
    // here.
    std::string value = s.meaning;
    if (s.record_name == "SoundDevice") value = s.value == 2 ? "sb16" : s.value == 3 ? "sb8" : "none";
    if (s.record_name == "VideoCard") value = std::to_string(s.value);
    if (s.record_name == "SbPort") {
      char hex[8];
      // In hexadecimal without a suffix: 544 gives 220, where ShowText writes 220h.
      std::snprintf(hex, sizeof hex, "%X", s.value);
      value = hex;
    }
    if (s.record_name == "SbIrq") value = std::to_string(s.value);
    // Only 1 counts as yes here, while for the two fields below any value but 0 does.
    if (s.record_name == "GreyScale") value = s.value == 1 ? "yes" : "no";
    if (s.record_name == "MusicOff" || s.record_name == "SlowPalette") value = s.value != 0 ? "yes" : "no";
    if (s.set_name.rfind("keys.", 0) == 0 && s.value == 0) value = KeyName(0);
    out += s.set_name + "=" + value;
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // The backslash is escaped too (\x5C), so a \x in the output always stands for an escaped
    // byte. A space stays as it is.
    if (b >= 0x20 && b < 0x7F && c != '\\') {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", b);
      out += escape;
    }
  }
  return out;
}

std::string ShowText(const RecordFile& file) {
  std::string out = FileLine(file, "VORNE.CFG");
  const formats::SettingsRecord record = AsSettings(file.bytes.data());
  for (const Setting& s : Describe(record)) {
    char line[256];
    // A port is read in hexadecimal, as the card's manual and `set` give it.
    char value[16];
    std::snprintf(value, sizeof value, s.record_name == "SbPort" ? "%Xh" : "%u", s.value);
    std::snprintf(line, sizeof line, "  %-14s %5s  %s\n", s.record_name.c_str(), value, s.meaning.c_str());
    out += line;
  }
  out += "  unused bytes, kept as they are:";
  for (const ByteRange& r : kUnusedRanges)
    out += " " + std::to_string(r.offset) + ":" + HexBytes(file.bytes.data() + r.offset, r.length);
  return out + "\n";
}

std::string ShowJson(const RecordFile& file) {
  std::string out = "{\n  \"file\": " + (file.path ? Json(file.path->string()) : std::string("null")) + ",\n";
  out += "  \"bytes_read\": " + std::to_string(file.read) + ",\n";
  // The "error" key appears only after a failure, so a reader of the JSON must treat it as
  // optional.
  if (!file.error.empty()) out += "  \"error\": " + Json(file.error) + ",\n";
  out += "  \"settings\": [\n";
  const formats::SettingsRecord record = AsSettings(file.bytes.data());
  const auto settings = Describe(record);
  for (size_t i = 0; i < settings.size(); ++i) {
    const Setting& s = settings[i];
    // A field without a set name gets a bare null, not an empty string. The comma is left off
    // after the last entry, as JSON allows none there.
    out += "    {\"field\": " + Json(s.record_name) + ", \"set\": " + (s.set_name.empty() ? "null" : Json(s.set_name)) +
           ", \"offset\": " + std::to_string(s.offset) + ", \"value\": " + std::to_string(s.value) +
           ", \"meaning\": " + Json(s.meaning) + "}" + (i + 1 < settings.size() ? "," : "") + "\n";
  }
  out += "  ],\n  \"unused\": [\n";
  for (size_t i = 0; i < std::size(kUnusedRanges); ++i) {
    const ByteRange& r = kUnusedRanges[i];
    out += "    {\"offset\": " + std::to_string(r.offset) + ", \"bytes\": \"" +
           HexBytes(file.bytes.data() + r.offset, r.length) + "\"}" + (i + 1 < std::size(kUnusedRanges) ? "," : "") +
           "\n";
  }
  return out + "  ]\n}\n";
}

std::string ScoresText(const RecordFile& file) {
  std::string out = FileLine(file, "VORNE.TOP");
  formats::ScoreRecord table;
  std::memcpy(&table, file.bytes.data(), sizeof table);
  for (int n = 0; n < 5; ++n) {
    const formats::ScoreEntry& e = table.Entries[n];
    // The screen takes at most the field's 10 characters, whatever the
    // length byte says, and checks the sum of those.
    const size_t length = e.NameLength;
    // The name is built from a length, as the field need not end in a zero byte.
    const std::string name(e.Name, std::min<size_t>(length, 10));
    int32_t sum = 0;
    // Unsigned, so a byte above 7Fh adds 128 to 255 instead of a negative number. "AB" sums to 65
    // + 66 = 131.
    for (unsigned char c : name) sum += c;
    std::string shown = sum == e.NameCheck
                            ? "shown as '" + Drawn(name) + "  " + Drawn(Padded(e.Score, 7)) + "  " +
                                  std::to_string(e.Progress >> 4) + "." + std::to_string(e.Progress & 15) + "'"
                            : "not shown: the check " + std::to_string(e.NameCheck) + " is not the name's sum " +
                                  std::to_string(sum);
    if (length > 10) shown += " (name length " + std::to_string(length) + ": the field's 10 characters)";
    char line[512];
    // Progress holds two numbers, in its high and low four bits: 23h prints as 2.3. The name
    // column fits ten characters and two quotes; escaped bytes make it wider.
    std::snprintf(line, sizeof line, "  %d  %-12s %10d  %d.%d  %s\n", n + 1, ("'" + Printable(name) + "'").c_str(),
                  e.Score, e.Progress >> 4, e.Progress & 15, shown.c_str());
    out += line;
  }
  return out;
}

std::string SlotsText(const Place& place, bool& unreadable) {
  std::string out;
  unreadable = false;
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "slot." + std::to_string(n);
    RecordFile file = ReadRecordFile(place, name, sizeof(formats::SlotRecord));
    out += "  " + std::to_string(n) + "  ";
    if (!file.path || !file.error.empty()) {
      // Once set, the flag stays set through the later slots. A slot without a path and without an
      // error leaves it alone.
      unreadable = unreadable || !file.error.empty();
      out += "<blank>" + std::string(file.path ? " (" + file.error + ")" : "") + "\n";
      continue;
    }
    // The screen lists a slot file shorter than its record as empty.
    if (file.read < file.bytes.size()) {
      // A short file is reported here but does not set `unreadable`, since the read itself did not
      // fail.
      out += "<blank> (holds " + std::to_string(file.read) + " of its 74 bytes: the screen lists it as empty)\n";
      continue;
    }
    // This changes the buffer in place, so it must run before the copy; otherwise the name and
    // settings would be taken from the bytes as stored.
    formats::ScrambleSlot(file.bytes);
    formats::SlotRecord slot;
    std::memcpy(&slot, file.bytes.data(), sizeof slot);
    const std::string slot_name(slot.Name, std::min<size_t>(slot.NameLength, 20));
    if (slot.NameLength <= 20 && slot_name == "<blank>") {
      out += "<blank> (its name is \"<blank>\": it cannot be chosen)\n";
      continue;
    }
    out += "'" + Printable(slot_name) + "'  " + std::to_string(slot.Settings.ProgressMajor) + "." +
           std::to_string(slot.Settings.ProgressMinor);
    // The name above was cut to 20 characters, so the stored length is shown as well.
    if (slot.NameLength > 20) out += "  (name length " + std::to_string(slot.NameLength) + " is over 20)";
    out += "\n     restores: " + SettingsSummary(slot.Settings) + "\n";
  }
  return out;
}

}  // namespace setup
