// The help pages: thirteen pages of the bank "order.-0" in a line markup,
// drawn with the sprite font of a frames file over "help.pcx".
//
// Format notes. A page ("help1.ins" .. "help13.ins") is a text whose every
// line, the last one included, ends with a single line feed; the first
// character of a line is its command:
//   -  a text line: the rest drawn with the frames, character c with frame c,
//      one pixel apart, from x = 3; the next line 12 pixels lower (6 when
//      the rest is empty)
//   *  the rest names a frames file; later lines (and pages) draw with it
//   ^  a picture placed with its top left at (x, y): columns 1-3 of the rest
//      x, columns 5-7 y, columns 9-20 the picture's name
//   #  the rest is the colour offset added to every pixel drawn
//   !  a comment; any other first character (or none) ignores the line
// Inside a text line the bytes C8h..CEh set the colour offset to 0, 10, 85,
// 105, 110, 225 or 245 and take no room.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace menu {

constexpr uint16_t kHelpPages = 13;
constexpr size_t kHelpLineCount = 30;   // lines kept of a page
constexpr size_t kHelpLineLength = 80;  // characters kept of a line

extern uint16_t HelpPage;   // the page wanted
extern uint16_t ShownPage;  // the page on the screen; 0: none yet
// The stored lines of the page being drawn, in file order.
extern std::array<std::string, kHelpLineCount> HelpLines;
extern size_t HelpLineCount;
extern int16_t TextX;
extern int16_t TextY;
extern int16_t ColourOffset;

// The colour offset a colour code byte selects; nothing for any other byte.
std::optional<uint8_t> ColourCode(uint8_t byte);

// Reads the open bank entry line by line into HelpLines, each line without
// its last character (the line feed) and cut to 80 characters; lines past
// the 30th are read and dropped.
void ReadHelpLines();

// Interprets one stored line.
void InterpretHelpLine(std::string_view line);

// Frame `frame` (a block handle; 0 draws nothing) at (x, y) on the draw page,
// every pixel p other than 0 as p + ColourOffset, clipped to the screen.
void DrawFrame(uint16_t frame, int16_t x, int16_t y);

// Zeroes the help screen's variables (part of the menu's ResetState).
void ResetHelpState();

}  // namespace menu
