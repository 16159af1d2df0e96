// The mode 13h screen: pages, palettes and fades, PCX pictures, the 8x8 font
// and frames files, and boxes.
//
// The screen is 320 x 200 bytes of palette indexes at A000:0000, pixel (x, y)
// at byte y * 320 + x. Drawing goes to the draw page, the display shows the
// show page. No drawing operation writes outside those 64000 bytes or reads
// outside its source, whatever the coordinates or the data hold.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace graphics {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr uint32_t kScreenBytes = kScreenWidth * kScreenHeight;

using Palette = std::array<uint8_t, 768>;  // R, G, B of colours 0..255, 0..63 each

// The palette of the last picture shown (grey when grey scale is on), and the
// palette the fades start from and lead to.
extern Palette PicturePalette;
extern Palette CurrentPalette;

// The page operations, chosen by InitGraphics from VideoCard.
using PageOperation = void (*)(uint8_t page);
extern PageOperation SelectDrawPage;
extern PageOperation SelectShowPage;

// Start-up: page operations by VideoCard, font and frames forgotten, the
// graphics clean-up added to the chain.
void InitGraphics();
// Mode 13h with draw and show page 0; when the adapter is already in mode
// 13h both pages are cleared instead of setting the mode again.
void InitScreen();

// Loads the DAC at the start of the next vertical retrace.
void SetPalette(const Palette& palette);
// SetPalette(PicturePalette), then the grey scale when GreyScale is 1.
void ApplyPalette();
// One DAC load per displayed frame, each component one step nearer black
// (FadeOut) or CurrentPalette (FadeIn), the music volume ramping with it.
void FadeOut();
void FadeIn();

// The whole screen: page 0 cleared and shown, the entry's palette loaded,
// the picture drawn from the top left.
void ShowPicture(std::string_view name);
// A picture at (x, y) on the draw page, palette untouched.
void ShowPictureAt(uint16_t x, uint16_t y, std::string_view name);

// The 8x8 font (glyph g is character 32 + g) and the frames files.
extern uint16_t FontHandle;
extern uint16_t FontSize;  // bytes in the font block
extern std::array<uint16_t, 256> FrameHandles;
void LoadFont(std::string_view name);
void LoadFrames(std::string_view name);
// Text in the font's own colours, 8 pixels a character; mode 1 leaves the
// screen under colour-0 pixels as it was, any other mode paints them.
void DrawText(uint16_t x, uint16_t y, std::string_view text, uint8_t mode);

// Rows y1..y2, columns x1..x2-1, on page 0 and (unless VideoCard is 2) on
// page 1, which then stays selected for drawing.
void FillBox(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t colour);
// The closed outline of the rectangle (x1, y1)-(x2, y2) on the draw page.
void FrameBox(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t colour);

void ResetState();

}  // namespace graphics
