/*
 * Turns one help page source into the bytes of its bank entry and lays the page out on the way, to
 * check that it fits the screen. CompileHelpPage takes the source line by line: it decodes the
 * escapes, runs the command against the current frames and text height, then appends the line to
 * the output. Text and picture areas are collected and compared after the last line. The first
 * fault throws, so no partial page is returned.
 */
#include "help_pages.h"

#include <stdexcept>

#include "formats/help_page.h"
#include "formats/lines.h"

namespace demo {
namespace {

constexpr size_t kMaxLines = 30;
constexpr size_t kMaxLineLength = 80;  // the command character included
constexpr int kTextLeft = 3, kTextRight = 319, kTextBottom = 198, kFirstTextY = 30;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsColourCode(uint8_t c) { return formats::HelpColourOffset(c).has_value(); }

// The number TextToInt reads from a field of the picture command: leading
// blanks, then decimal digits to the field's end.
std::optional<int> FieldNumber(const std::string& field) {
  // "  7" gives 7 and "047" gives 47, but "7  " is refused, as are empty and blank fields.
  size_t k = field.find_first_not_of(' ');
  if (k == std::string::npos) return std::nullopt;
  int value = 0;
  for (; k < field.size(); ++k) {
    if (field[k] < '0' || field[k] > '9') return std::nullopt;
    value = value * 10 + (field[k] - '0');
  }
  return value;
}

}  // namespace

// `frames` goes in as the frames file in force at the top of the page and comes out as the last
// one a '*' line chose.
std::vector<uint8_t> CompileHelpPage(const std::string& source_name, const std::string& source,
                                     const HelpBank& bank, std::string& frames) {
  std::vector<std::string> lines;
  for (std::string_view line : formats::SplitLines(source)) lines.emplace_back(line);
  int line_number = 0;
  // Does not return, and code after a call relies on that, such as the use of *font once the
  // lookup is checked.
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(source_name + ":" + std::to_string(line_number) + ": " + why);
  };
  if (lines.size() > kMaxLines) {
    line_number = int(kMaxLines) + 1;
    fail("a page holds at most 30 lines");
  }
  auto font = bank.frames(frames);
  if (!font) fail("no frames file " + frames);
  int text_y = kFirstTextY;
  std::vector<uint8_t> out;
  // What the page covers, to find a picture drawn over text or the arrows.
  struct Area {
    int x0, y0, x1, y1, line;
    std::string what;
  };
  std::vector<Area> text_areas = {{300, 190, 314, 194, 0, "the page arrows"}}, picture_areas;
  for (const std::string& raw : lines) {
    ++line_number;
    std::string line;
    for (size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] == '\r') fail("carriage return: lines end with a line feed alone");
      if (raw[k] != '{') {
        line += raw[k];
        continue;
      }
      if (k + 1 < raw.size() && raw[k + 1] == '{') {
        line += '{';
        ++k;
        continue;
      }
      if (k + 3 >= raw.size() || raw[k + 3] != '}' || HexDigit(raw[k + 1]) < 0 || HexDigit(raw[k + 2]) < 0) {
        fail("'{' starts neither \"{XX}\" nor \"{{\"");
      }
      // "{C8}" gives 12 * 16 + 8 = 200. Together with the loop's own step, k passes all four
      // characters; the length check below counts them as one.
      line += char(HexDigit(raw[k + 1]) * 16 + HexDigit(raw[k + 2]));
      k += 3;
    }
    if (line.empty()) fail("an empty line has no command (a half-line gap is a line holding only '-')");
    if (line.size() > kMaxLineLength) fail("longer than 80 characters");
    const std::string rest = line.substr(1);
    switch (line[0]) {
      case '-': {
        if (rest.empty()) {
          text_y += 6;
          break;
        }
        int x = kTextLeft;
        for (char ch : rest) {
          // A plain char may be signed, and C8h would then index before the first frame.
          const auto c = uint8_t(ch);
          if (IsColourCode(c)) continue;
          const Sprite& frame = (*font)[c];
          if (c != ' ' && frame.width <= 1) fail("the frames file has no glyph for character " + std::to_string(c));
          x += frame.width + 1;
          if (frame.height + text_y - 1 > kTextBottom) fail("text below the text area");
        }
        // x is past the last glyph and its gap. Two frames 8 wide give 3 + 9 + 9 = 21, and the
        // second one ends in column 19.
        if (x - 2 > kTextRight) fail("text wider than the screen (" + std::to_string(x - 2) + ")");
        text_areas.push_back({kTextLeft, text_y, x - 2, text_y + 11, line_number, "text"});
        text_y += 12;
        break;
      }
      case '*':
        font = bank.frames(rest);
        if (!font) fail("no frames file " + rest);
        frames = rest;
        break;
      case '^': {
        // Nine characters guarantee both separators and at least one character of the name.
        if (rest.size() < 9 || rest[3] != ' ' || rest[7] != ' ') fail("a picture line is \"^XXX YYY NAME\"");
        const auto x = FieldNumber(rest.substr(0, 3)), y = FieldNumber(rest.substr(4, 3));
        if (!x || !y) fail("a picture position is three columns of decimal digits, padded on the left");
        const std::string name = rest.substr(8, 12);
        const auto size = bank.picture_size(name);
        if (!size) fail("no picture " + name);
        if (*x + size->first > 320 || *y + size->second > 200) fail("picture " + name + " leaves the screen");
        // A picture 62 rows high may start no lower than row 137, as 137 + 62 - 1 = 198.
        if (*y < 20 || *y + size->second - 1 > kTextBottom) fail("picture " + name + " outside the text area");
        picture_areas.push_back({*x, *y, *x + size->first - 1, *y + size->second - 1, line_number, name});
        break;
      }
      case '#':
        if (!FieldNumber(rest)) fail("a colour line is '#' and a decimal number");
        break;
      case '!':
        break;
      default:
        fail(std::string("unknown command '") + line[0] + "'");
    }
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
  }
  // Waits for the last line because text can follow a picture. Corners are inclusive, so one
  // shared pixel counts as covering.
  for (const Area& p : picture_areas) {
    for (const Area& t : text_areas) {
      if (p.x0 <= t.x1 && t.x0 <= p.x1 && p.y0 <= t.y1 && t.y0 <= p.y1) {
        line_number = p.line;
        fail("picture " + p.what + " covers " + (t.line ? "the text of line " + std::to_string(t.line) : t.what));
      }
    }
  }
  return out;
}

}  // namespace demo
