/*
 * Renders the menu, help, score and saved-game screens of a built data set onto canvases. Banks
 * are unpacked into maps from entry name to bytes, sprite files are cut into frames, and text is
 * drawn glyph by glyph over the background pictures. Help pages are line-based scripts: the colour
 * offset stays in force to the end of a page, and a font change carries over into the pages after
 * it.
 */
#include "preview.h"

#include <cstring>
#include <stdexcept>

#include "formats/bank.h"
#include "data_set.h"
#include "dcl/explode.h"
#include "formats/records.h"
#include "sprites.h"

namespace demo {
namespace {

// An entry that does not unpack throws instead of being left out. If two entries share a name,
// emplace keeps the first.
std::map<std::string, std::vector<uint8_t>> Unpack(const std::vector<uint8_t>& bank_bytes) {
  std::map<std::string, std::vector<uint8_t>> entries;
  formats::ScanBank(bank_bytes, [&](const formats::BankEntry& entry) {
    std::vector<uint8_t> out;
    if (dcl::Explode(entry.packed, out, nullptr) != dcl::ExplodeResult::Ok) throw std::runtime_error("bad entry");
    entries.emplace(entry.header.Name(), std::move(out));
  });
  return entries;
}

// A record is a little-endian 16-bit width and height, then one byte a pixel: a 3 x 3 sprite takes
// 4 + 9 = 13 bytes. A record cut short by the end of the file ends the list without an error.
std::vector<Sprite> Sprites(const std::vector<uint8_t>& file) {
  std::vector<Sprite> sprites;
  size_t at = 0;
  while (at + 4 <= file.size()) {
    Sprite s;
    s.width = uint16_t(file[at] | file[at + 1] << 8);
    s.height = uint16_t(file[at + 2] | file[at + 3] << 8);
    const size_t area = size_t(s.width) * s.height;
    if (at + 4 + area > file.size()) break;
    s.pixels.assign(file.begin() + long(at + 4), file.begin() + long(at + 4 + area));
    sprites.push_back(std::move(s));
    at += 4 + area;
  }
  return sprites;
}

// Index 0 is transparent. Other indexes wrap at 256: 250 with offset 10 gives colour 4.
void DrawSprite(Canvas& c, const Sprite& s, int x, int y, int offset) {
  for (int row = 0; row < s.height; ++row)
    for (int col = 0; col < s.width; ++col) {
      const uint8_t p = s.pixels[size_t(row * s.width + col)];
      if (p) c.Set(x + col, y + row, uint8_t((p + offset) & 0xFF));
    }
}

// Index 0 is copied too, and only indexes are, so the picture must share the palette of `c`.
void Paste(Canvas& c, const Canvas& picture, int x, int y) {
  for (int row = 0; row < picture.height(); ++row)
    for (int col = 0; col < picture.width(); ++col) c.Set(x + col, y + row, picture.At(col, row));
}

// Leading spaces are skipped, but after them only digits may follow: " 42" gives 42, while "42 ",
// "4x" and blank text give 0.
int Number(const std::string& text) {
  size_t k = text.find_first_not_of(' ');
  int value = 0;
  for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) value = value * 10 + (text[k] - '0');
  return k == text.size() ? value : 0;
}

// The first character of a line picks its action: '-' text or a 6-row gap, '*' another font, '^' a
// picture, '#' a colour offset. `frames` is the caller's, so '*' changes it for later pages as
// well.
Canvas HelpPage(const std::filesystem::path& sources, const Fonts& fonts,
                const std::map<std::string, std::vector<uint8_t>>& order, int page, std::vector<Sprite>& frames) {
  Canvas c = SourcePicture(sources, fonts, "help.pcx");
  c.Fill(1, 20, 319, 198, 0);
  const auto& bytes = order.at("HELP" + std::to_string(page) + ".INS");
  const std::string text(bytes.begin(), bytes.end());
  const std::map<std::string, Canvas> placed = {{"KEYS.PCX", SourcePicture(sources, fonts, "keys.pcx")},
                                                {"PAD.PCX", SourcePicture(sources, fonts, "pad.pcx")}};
  int y = 30, offset = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::string rest = line.substr(1);
    if (line[0] == '-' && rest.empty()) {
      y += 6;
    } else if (line[0] == '-') {
      int x = 3;
      for (char ch : rest) {
        const auto code = uint8_t(ch);
        // A colour code takes no width, and its offset lasts into the following lines. C8h picks
        // entry 0 and CEh entry 6.
        if (code >= 0xC8 && code <= 0xCE) {
          offset = kHelpColourOffsets[code - 0xC8];
          continue;
        }
        DrawSprite(c, frames[code], x, y, offset);
        x += frames[code].width + 1;
      }
      y += 12;
    } else if (line[0] == '*') {
      frames = Sprites(order.at(formats::UpperCaseName(rest)));
    } else if (line[0] == '^') {
      // The columns are fixed: "^ 40 100 KEYS.PCX" places the keys picture at x 40, y 100.
      Paste(c, placed.at(formats::UpperCaseName(rest.substr(8))), Number(rest.substr(0, 3)), Number(rest.substr(4, 3)));
    } else if (line[0] == '#') {
      offset = Number(rest);
    }
  }
  // The page arrows, as the screen draws them in colour 255.
  for (auto [x, y2] : std::initializer_list<std::pair<int, int>>{
           {302, 190}, {301, 191}, {302, 191}, {300, 192}, {301, 192}, {302, 192}, {303, 192}, {304, 192},
           {301, 193}, {302, 193}, {302, 194}}) {
    if (page > 1) c.Set(x, y2, 255);
    // Mirrors the left arrow: its tip at x 300 becomes a tip at 314. The first page has no left
    // arrow and the last no right one.
    if (page < 13) c.Set(614 - x, y2, 255);
  }
  return c;
}

// `glyphs` has the order ScoreGlyphs builds: A to Z at 0, digits at 26, the dot at 38. Characters
// without a branch below draw nothing and take no width.
Canvas Scores(Canvas c, const std::vector<uint8_t>& top, const std::vector<Sprite>& glyphs) {
  formats::ScoreRecord record;
  std::memcpy(&record, top.data(), sizeof record);
  auto draw = [&](int x, int y, const std::string& text) {
    for (char ch : text) {
      if (ch >= 'A' && ch <= 'Z') {
        DrawSprite(c, glyphs[size_t(ch - 'A')], x, y, 0);
        x += glyphs[size_t(ch - 'A')].width;
      } else if (ch == ' ') {
        x += 10;
      } else if (ch >= '0' && ch <= '9') {
        DrawSprite(c, glyphs[size_t(26 + ch - '0')], x, y, 0);
        x += glyphs[size_t(26 + ch - '0')].width + 1;
      } else if (ch == '.') {
        DrawSprite(c, glyphs[38], x, y + 12, 0);
        x += 4;
      }
    }
  };
  for (int n = 0; n < 5; ++n) {
    const auto& e = record.Entries[n];
    // The first row stands apart: the formula gives 94 for n = 1 and 145 for n = 4, but would give
    // 77 for n = 0.
    const int y = n == 0 ? 70 : 17 * (n + 1) + 60;
    std::string score = std::to_string(int32_t{e.Score});
    while (score.size() < 7) score = "0" + score;
    draw(40, y, std::string(e.Name, e.NameLength));
    draw(160, y, score);
    // The two numbers are the high and low four bits: 35h shows as "3.5".
    draw(260, y, std::to_string(e.Progress >> 4) + "." + std::to_string(e.Progress & 15));
  }
  return c;
}

Canvas Saved(Canvas c, const Fonts& fonts, const std::map<std::string, std::vector<uint8_t>>& files) {
  const auto font = Font8x8(fonts.vga8);
  auto draw = [&](int x, int y, const std::string& text) {
    for (char ch : text) {
      const auto code = uint8_t(ch);
      // Font8x8 starts at code 32 and wraps round, so 'A' (65) is glyph 33 and code 5 is glyph
      // 229.
      const auto& glyph = font[code >= 32 ? code - 32 : 224 + code];
      for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) c.Set(x + k, y + r, glyph[size_t(r * 8 + k)]);
      x += 8;
    }
  };
  for (int n = 1; n <= 5; ++n) {
    const int y = 10 * n + 55;
    auto found = files.find("slot." + std::to_string(n));
    if (found == files.end() || found->second.size() < sizeof(formats::SlotRecord)) {
      draw(50, y, "  <blank>");
      continue;
    }
    // A copy, because the slot is unscrambled in place and `files` must stay as it is.
    auto bytes = found->second;
    formats::ScrambleSlot(bytes);
    if (bytes[0]) draw(50, y, std::string(bytes.begin() + 1, bytes.begin() + 1 + bytes[0]));
    draw(250, y, std::to_string(bytes[40]) + "." + std::to_string(bytes[41]));
  }
  c.Outline(47, 63, 275, 73, 255);  // the cursor on slot 1
  return c;
}

}  // namespace

std::map<std::string, Canvas> PreviewScreens(const std::filesystem::path& sources, const Fonts& fonts,
                                             const std::map<std::string, std::vector<uint8_t>>& files) {
  std::map<std::string, Canvas> screens;
  // The menu with the bar on item 1 halfway through its breath.
  Canvas menu = SourcePicture(sources, fonts, "lumatix.pcx");
  const BarRectangle bar = MenuBar(1);
  menu.Outline(bar.x0, bar.y0, bar.x1, bar.y1, 104);
  screens.emplace("menu", menu);
  const auto vorne = Unpack(files.at("VORNE.-0"));
  if (files.count("order.-0")) {
    const auto order = Unpack(files.at("order.-0"));
    // Declared outside the loop so that a font chosen on one page is still set on the next; the
    // pages must therefore be drawn in ascending order.
    auto frames = Sprites(order.at("CHAR12.JFT"));
    for (int page = 1; page <= 13; ++page) {
      screens.emplace("help" + std::to_string(page), HelpPage(sources, fonts, order, page, frames));
    }
  }
  const Canvas terminal = SourcePicture(sources, fonts, "terminal.pcx");
  screens.emplace("scores", Scores(terminal, files.at("VORNE.TOP"), Sprites(vorne.at("TOP5.BBK"))));
  screens.emplace("saved", Saved(SourcePicture(sources, fonts, "resume1.pcx"), fonts, files));
  return screens;
}

}  // namespace demo
