// The video BIOS's state: the mode, the cursor and the refresh switch, with
// text mode 3's memory at B800h. The VGA model (DAC, CRTC, the graphics
// pages) lives in vga.h; the BIOS calls reach it through the machine.
#pragma once
#include <cstddef>
#include <cstdint>

namespace machine {

class Machine;

class VideoBios {
 public:
  static constexpr uint32_t kTextBase = 0xB8000;
  static constexpr uint32_t kTextSize = 0x8000;  // 8 pages of 4096 bytes
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  explicit VideoBios(Machine& machine) : machine_(machine) {}

  void PowerOn();
  void SetMode(uint8_t mode);
  uint8_t mode() const { return mode_; }
  uint8_t columns() const { return mode_ == 0x13 ? 40 : 80; }
  void SetCursor(uint8_t row, uint8_t column);
  uint8_t cursor_row() const { return row_; }
  uint8_t cursor_column() const { return column_; }
  void Teletype(uint8_t ch);
  void WriteString(uint8_t row, uint8_t column, uint8_t attribute, const uint8_t* text, size_t length);
  void SetRefresh(bool on) { refresh_on_ = on; }
  bool refresh_on() const { return refresh_on_; }

  // The character and attribute of a text cell of page 0.
  uint8_t TextChar(int row, int column) const;
  uint8_t TextAttribute(int row, int column) const;

 private:
  void ScrollUp();
  // A character at the cursor (with an attribute, or keeping the cell's),
  // and the cursor moved on as the teletype does.
  void Put(uint8_t ch, int attribute);
  void StoreCursor();

  Machine& machine_;
  uint8_t mode_ = 3;
  uint8_t row_ = 0;
  uint8_t column_ = 0;
  bool refresh_on_ = true;
};

}  // namespace machine
