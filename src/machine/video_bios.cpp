/*
 * Keeps the text cells and the BIOS data area in machine memory in step with the mode and cursor
 * held here. Teletype and WriteString both feed Put, which draws, moves the cursor, scrolls at the
 * bottom and finally stores the cursor.
 */
#include "machine/video_bios.h"

#include <cstring>

#include "hardware/bios_data_area.h"
#include "hardware/vga.h"
#include "machine/machine.h"

namespace machine {

namespace {
constexpr uint32_t kBdaMode = hw::bda::kBase + hw::bda::kVideoMode;
constexpr uint32_t kBdaColumns = hw::bda::kBase + hw::bda::kColumns;
constexpr uint32_t kBdaCursor = hw::bda::kBase + hw::bda::kCursor;
constexpr uint32_t kBdaCrtcPort = hw::bda::kBase + hw::bda::kCrtcPort;
constexpr uint32_t kBdaRows = hw::bda::kBase + hw::bda::kRows;
}  // namespace

void VideoBios::PowerOn() { SetMode(3); }

void VideoBios::SetMode(uint8_t mode) {
  // Bit 7 asks to keep the screen: 83h sets mode 3 but leaves the cells as they are.
  bool keep_memory = mode & 0x80;
  mode &= 0x7F;
  mode_ = mode;
  refresh_on_ = true;
  uint8_t* m = machine_.memory();
  if (mode == 3 && !keep_memory) {
    for (uint32_t i = 0; i < kTextSize; i += 2) {
      m[kTextBase + i] = 0x20;
      m[kTextBase + i + 1] = 0x07;
    }
  }
  m[kBdaMode] = mode;
  m[kBdaColumns] = columns();
  m[kBdaColumns + 1] = 0;
  m[kBdaCrtcPort] = uint8_t(hw::kCrtcIndex);
  m[kBdaCrtcPort + 1] = uint8_t(hw::kCrtcIndex >> 8);
  // Holds the last row's number, not the row count: 24 means 25 rows.
  m[kBdaRows] = mode == 0x12 ? 29 : 24;
  row_ = column_ = 0;
  StoreCursor();
}

void VideoBios::StoreCursor() {
  // Column goes in the low byte, row in the high one: row 2, column 5 reads as the word 0205h.
  machine_.memory()[kBdaCursor] = column_;
  machine_.memory()[kBdaCursor + 1] = row_;
}

void VideoBios::SetCursor(uint8_t row, uint8_t column) {
  row_ = row;
  column_ = column;
  StoreCursor();
}

uint8_t VideoBios::TextChar(int row, int column) const {
  return machine_.memory()[kTextBase + (row * kColumns + column) * 2];
}

uint8_t VideoBios::TextAttribute(int row, int column) const {
  return machine_.memory()[kTextBase + (row * kColumns + column) * 2 + 1];
}

void VideoBios::ScrollUp() {
  uint8_t* text = machine_.memory() + kTextBase;
  // Source and destination overlap, hence memmove; the last row is left over and blanked below.
  std::memmove(text, text + kColumns * 2, (kRows - 1) * kColumns * 2);
  for (int c = 0; c < kColumns; ++c) {
    text[((kRows - 1) * kColumns + c) * 2] = 0x20;
    text[((kRows - 1) * kColumns + c) * 2 + 1] = 0x07;
  }
}

// A negative attribute makes Put keep the one already in the cell.
void VideoBios::Teletype(uint8_t ch) { Put(ch, -1); }

void VideoBios::WriteString(uint8_t row, uint8_t column, uint8_t attribute, const uint8_t* text, size_t length) {
  SetCursor(row, column);
  for (size_t i = 0; i < length; ++i) Put(text[i], attribute);
}

void VideoBios::Put(uint8_t ch, int attribute) {
  // Only the text mode's cells are modelled; in a graphics mode the cursor
  // moves but nothing is drawn.
  bool text = mode_ == 3;
  switch (ch) {
    case 0x07:
      break;
    case 0x08:
      // Backspace stops at column 0 and erases nothing.
      if (column_ > 0) --column_;
      break;
    case 0x0A:
      // Line feed keeps the column; on the last row the text moves instead of the cursor.
      if (row_ + 1 >= kRows) {
        if (text) ScrollUp();
      } else {
        ++row_;
      }
      break;
    case 0x0D:
      column_ = 0;
      break;
    default:
      if (text) {
        uint8_t* cell = machine_.memory() + kTextBase + (row_ * kColumns + column_) * 2;
        cell[0] = ch;
        if (attribute >= 0) cell[1] = uint8_t(attribute);
      }
      // Wrapping happens at once, so a character in the last cell scrolls the screen immediately
      // and leaves the cursor at the start of the blank bottom row.
      if (++column_ >= kColumns) {
        column_ = 0;
        if (row_ + 1 >= kRows) {
          if (text) ScrollUp();
        } else {
          ++row_;
        }
      }
  }
  StoreCursor();
}

}  // namespace machine
