// The video BIOS (INT 10h) and the two windows into video memory.
#pragma once
#include <cstdint>
#include <string_view>

namespace hw {

constexpr uint16_t kTextSegment = 0xB800;
constexpr uint16_t kGraphicsSegment = 0xA000;

void SetVideoMode(uint8_t mode);  // AH=00h (AL bit 7: keep memory)
struct VideoModeInfo {
  uint8_t mode;
  uint8_t columns;
  uint8_t page;
};
VideoModeInfo GetVideoMode();  // AH=0Fh
void SetCursor(uint8_t row, uint8_t column);  // AH=02h, page 0
struct CursorPosition {
  uint8_t row;
  uint8_t column;
};
CursorPosition GetCursor();   // AH=03h, page 0
void Teletype(uint8_t ch);    // AH=0Eh
// AX=1301h, page 0: the text from (row, column), each character with the
// attribute, the cursor left after it; CR, LF, BS and BEL act as in the
// teletype.
void WriteString(uint8_t row, uint8_t column, uint8_t attribute, std::string_view text);
void SetDisplayRefresh(bool on);  // AH=12h BL=36h (AL=00h on, 01h off)
void SumToGrey(uint8_t first, uint16_t count);  // AX=101Bh

}  // namespace hw
